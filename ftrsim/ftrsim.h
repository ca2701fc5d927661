/* The scanner library: a C interface over a simulated fingerprint scanner. A library for a real
 * reader offering the same eight operations, constants, records and callback can take its place. */
#ifndef FTRSIM_H
#define FTRSIM_H

#include <stdint.h>

/* Only the eight operations leave the shared library. */
#ifdef FTRSIM_BUILDING_LIBRARY
#define FTRSIM_EXPORT __attribute__((visibility("default")))
#else
#define FTRSIM_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t FTRAPI_RESULT;
typedef uintptr_t FTR_PARAM_VALUE; /* wide enough for the callback's address */

enum
{
    FTR_RETCODE_OK = 0,
    FTR_RETCODE_ERROR_BASE = 1,
    FTR_RETCODE_NO_MEMORY = 2,
    FTR_RETCODE_INVALID_ARG = 3,
    FTR_RETCODE_ALREADY_IN_USE = 4,
    FTR_RETCODE_INVALID_PURPOSE = 5,
    FTR_RETCODE_INTERNAL_ERROR = 6,
    FTR_RETCODE_UNABLE_TO_CAPTURE = 7,
    FTR_RETCODE_CANCELED_BY_USER = 8,
    FTR_RETCODE_NO_MORE_RETRIES = 9,
    FTR_RETCODE_INCONSISTENT_SAMPLING = 11,
    FTR_RETCODE_DEVICE_BASE = 200,
    FTR_RETCODE_FRAME_SOURCE_NOT_SET = 201,
    FTR_RETCODE_DEVICE_NOT_CONNECTED = 202,
    FTR_RETCODE_DEVICE_FAILURE = 203,
    FTR_RETCODE_EMPTY_FRAME = 204,
    FTR_RETCODE_FAKE_SOURCE = 205,
    FTR_RETCODE_INCOMPATIBLE_HARDWARE = 206,
    FTR_RETCODE_INCOMPATIBLE_FIRMWARE = 207
};

enum
{
    FTR_PARAM_IMAGE_WIDTH = 1,
    FTR_PARAM_IMAGE_HEIGHT = 2,
    FTR_PARAM_IMAGE_SIZE = 3,
    FTR_PARAM_CB_FRAME_SOURCE = 4,
    FTR_PARAM_CB_CONTROL = 5,
    FTR_PARAM_MAX_TEMPLATE_SIZE = 6,
    FTR_PARAM_MAX_FAR_REQUESTED = 7,
    FTR_PARAM_SYS_ERROR_CODE = 8,
    FTR_PARAM_FAKE_DETECT = 9,
    FTR_PARAM_MAX_MODELS = 10,
    FTR_PARAM_FFD_CONTROL = 11,
    FTR_PARAM_MIOT_CONTROL = 12,
    FTR_PARAM_MAX_FARN_REQUESTED = 13
};

enum
{
    FSD_UNDEFINED = 0,
    FSD_FUTRONIC_USB = 1
};
enum
{
    FTR_PURPOSE_IDENTIFY = 2,
    FTR_PURPOSE_ENROLL = 3
};
enum
{
    FTR_STATE_FRAME_PROVIDED = 1,
    FTR_STATE_SIGNAL_PROVIDED = 2
};
enum
{
    FTR_SIGNAL_UNDEFINED = 0,
    FTR_SIGNAL_TOUCH_SENSOR = 1,
    FTR_SIGNAL_TAKE_OFF = 2,
    FTR_SIGNAL_FAKE_SOURCE = 3
};
enum
{
    FTR_CANCEL = 1,
    FTR_CONTINUE = 2
};

enum
{
    FTRSIM_FRAME_WIDTH = 320,
    FTRSIM_FRAME_HEIGHT = 480,
    FTRSIM_MAX_TEMPLATE_SIZE = 4096
};

/* A template or data block. Whoever fills it with a buffer owns the buffer. */
typedef struct
{
    uint32_t dwSize;
    void* pData;
} FTR_DATA;

typedef struct
{
    uint32_t Width;
    uint32_t Height;
    FTR_DATA Bitmap;
} FTR_BITMAP;

/* Word 0: the answer (FTR_CONTINUE or FTR_CANCEL). On touch and take-off signals word 1 is the
 * sample number from 1, word 2 is non-zero when a sample is asked again, word 3 the samples wanted. */
typedef uint32_t FTR_RESPONSE[4];

typedef struct
{
    uint32_t dwSize; /* always sizeof(FTR_ENROLL_DATA) */
    uint32_t dwQuality;
} FTR_ENROLL_DATA;

typedef struct
{
    uint8_t KeyValue[16];
    FTR_DATA* pData;
} FTR_DATA_KEY;

typedef struct
{
    uint32_t TotalNumber;
    FTR_DATA_KEY* pMembers;
} FTR_IDENTIFY_ARRAY;

typedef struct
{
    uint8_t KeyValue[16];
    uint32_t FarAttained;
} FTR_MATCHED_RECORD;

typedef struct
{
    uint32_t TotalNumber;
    FTR_MATCHED_RECORD* pMembers;
} FTR_MATCHED_ARRAY;

typedef void (*FTR_CB_CONTROL)(void* context, uint32_t stateMask, FTR_RESPONSE* response, uint32_t signal,
                               FTR_BITMAP* frame);

FTRSIM_EXPORT FTRAPI_RESULT ftrsim_set_param(uint32_t param, FTR_PARAM_VALUE value);
FTRSIM_EXPORT FTRAPI_RESULT ftrsim_get_param(uint32_t param, FTR_PARAM_VALUE* value);
/* One frame of FTR_PARAM_IMAGE_SIZE bytes, as the sensor sees it now. */
FTRSIM_EXPORT FTRAPI_RESULT ftrsim_capture_frame(void* context, void* frameBuffer);
/* The operations that take a finger wait until one is placed, the callback answers FTR_CANCEL or
 * the device is unplugged; the callback runs on the calling thread. One operation at a time: a
 * call meanwhile answers FTR_RETCODE_ALREADY_IN_USE. */
/* Waits for a finger and builds a template for the purpose into `sample`'s buffer (its dwSize is
 * the buffer's size on the way in, the template's on the way out). */
FTRSIM_EXPORT FTRAPI_RESULT ftrsim_take_sample(void* context, uint32_t purpose, FTR_DATA* sample);
FTRSIM_EXPORT FTRAPI_RESULT ftrsim_set_base_template(const FTR_DATA* sample);
/* Takes FTR_PARAM_MAX_MODELS samples of one finger and builds one template. */
FTRSIM_EXPORT FTRAPI_RESULT ftrsim_enroll(void* context, uint32_t purpose, FTR_DATA* enrolled,
                                          FTR_ENROLL_DATA* enrollData);
/* Takes a finger and compares it with one template. */
FTRSIM_EXPORT FTRAPI_RESULT ftrsim_verify(void* context, const FTR_DATA* enrolled, int32_t* matched,
                                          uint32_t* farAttained);
/* Compares the base template with every template of the list: `matchCount` receives how many match,
 * and the first matches (up to the matched list's TotalNumber, which is left as it was) get their
 * keys and the strictest measure they still pass. A longer list asks more of each match: the
 * measure's false-match rate holds for the whole list. Without a base template, or with a
 * malformed entry, the answer is FTR_RETCODE_INVALID_ARG. */
FTRSIM_EXPORT FTRAPI_RESULT ftrsim_identify(const FTR_IDENTIFY_ARRAY* candidates, uint32_t* matchCount,
                                            FTR_MATCHED_ARRAY* matched);
/* Not one of the eight operations, so loaders treat it as optional: one line for people saying which
 * device the library found, its driver and whether it can deliver frames. The text is cut to fit
 * `size` bytes and always ends with a NUL. */
FTRSIM_EXPORT FTRAPI_RESULT ftrsim_describe_device(char* text, uint32_t size);

#ifdef __cplusplus
}
#endif

#endif
