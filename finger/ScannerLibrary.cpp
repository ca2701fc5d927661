/*
 * Loads the scanner library once at run time, resolves its entry points into function pointers and
 * forwards each operation through them. The singleton's constructor picks the path, loads the
 * library and resolves the symbols. It then records either an error text or the real file the
 * loader used. Every forwarding method checks the loaded flag first and otherwise answers
 * device-not-connected. The version comes from the numeric suffix of that file's name.
 */
#include "ScannerLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

#include <dlfcn.h>

namespace {

QString libraryPath()
{
    // The environment variable wins even if it names no file; the load then fails and its error
    // string is kept.
    const QString configured = qEnvironmentVariable("TAVRIN_SCANNER_LIBRARY");
    if (!configured.isEmpty()) {
        return configured;
    }
    // The program's folder is known only once an application object exists; without one, only the
    // variable or the bare name is tried.
    if (QCoreApplication::instance()) {
        // Beside the program in the build folder; in the private library folder once installed.
        for (const QString& folder :
             {QStringLiteral("."), QStringLiteral("ftrsim"), QStringLiteral("../lib/tavrin")}) {
            // cleanPath folds the "..", so /opt/app/bin with ../lib/tavrin becomes
            // /opt/app/lib/tavrin/libftrsim.so.
            const QString beside = QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                                                       .filePath(folder + QStringLiteral("/libftrsim.so")));
            if (QFileInfo::exists(beside)) {
                return beside;
            }
        }
    }
    // QLibrary turns the bare name into libftrsim.so and leaves the search to the system loader.
    return QStringLiteral("ftrsim");
}

} // namespace

ScannerLibrary& ScannerLibrary::instance()
{
    // The load is attempted only on the first call; a failure stays for the rest of the program.
    static ScannerLibrary library;
    return library;
}

ScannerLibrary::ScannerLibrary()
{
    // The QLibrary object goes out of scope, but destroying it does not unload the library, so the
    // resolved pointers stay valid.
    QLibrary library(libraryPath());
    if (!library.load()) {
        m_errorText = library.errorString();
        return;
    }
    m_setParam = reinterpret_cast<decltype(m_setParam)>(library.resolve("ftrsim_set_param"));
    m_getParam = reinterpret_cast<decltype(m_getParam)>(library.resolve("ftrsim_get_param"));
    m_captureFrame = reinterpret_cast<decltype(m_captureFrame)>(library.resolve("ftrsim_capture_frame"));
    m_takeSample = reinterpret_cast<decltype(m_takeSample)>(library.resolve("ftrsim_take_sample"));
    m_setBaseTemplate =
        reinterpret_cast<decltype(m_setBaseTemplate)>(library.resolve("ftrsim_set_base_template"));
    m_enroll = reinterpret_cast<decltype(m_enroll)>(library.resolve("ftrsim_enroll"));
    m_identify = reinterpret_cast<decltype(m_identify)>(library.resolve("ftrsim_identify"));
    m_describeDevice =
        reinterpret_cast<decltype(m_describeDevice)>(library.resolve("ftrsim_describe_device"));
    // The device description is not required, so it does not count towards being loaded.
    m_loaded = m_setParam && m_getParam && m_captureFrame && m_takeSample && m_setBaseTemplate && m_enroll &&
               m_identify;
    if (!m_loaded) {
        m_errorText = QStringLiteral("%1 lacks the scanner operations").arg(library.fileName());
        return;
    }
    // The file the loader really took, wherever the search path found it.
    Dl_info where{};
    // dladdr on a resolved function reports the file that holds it, which may differ from the name
    // that was asked for.
    if (dladdr(reinterpret_cast<void*>(m_setParam), &where) != 0 && where.dli_fname) {
        m_filePath = QString::fromLocal8Bit(where.dli_fname);
    }
}

QString ScannerLibrary::deviceDescription() const
{
    // The buffer is zeroed and its size is passed, so an untouched buffer reads as an empty text.
    char text[512] = {};
    if (!m_loaded || !m_describeDevice || m_describeDevice(text, sizeof text) != FTR_RETCODE_OK) {
        return {};
    }
    return QString::fromUtf8(text);
}

QString ScannerLibrary::versionText() const
{
    return fileVersion(m_filePath);
}

QString ScannerLibrary::fileVersion(const QString& path)
{
    static const QRegularExpression numbered(QStringLiteral("\\.so((?:\\.[0-9]+)+)$"));
    // canonicalFilePath follows links and is empty for a missing file, which then yields "unknown
    // version".
    const QString realFile = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
    const QRegularExpressionMatch match = numbered.match(QFileInfo(realFile).fileName());
    // For "libftrsim.so.0.1", the capture is ".0.1" and mid(1) leaves "0.1".
    return match.hasMatch() ? match.captured(1).mid(1) : QStringLiteral("unknown version");
}

FTRAPI_RESULT ScannerLibrary::setParam(std::uint32_t param, FTR_PARAM_VALUE value) const
{
    return m_loaded ? m_setParam(param, value) : FTRAPI_RESULT(FTR_RETCODE_DEVICE_NOT_CONNECTED);
}

FTRAPI_RESULT ScannerLibrary::getParam(std::uint32_t param, FTR_PARAM_VALUE* value) const
{
    return m_loaded ? m_getParam(param, value) : FTRAPI_RESULT(FTR_RETCODE_DEVICE_NOT_CONNECTED);
}

FTRAPI_RESULT ScannerLibrary::captureFrame(void* context, void* frameBuffer) const
{
    return m_loaded ? m_captureFrame(context, frameBuffer) : FTRAPI_RESULT(FTR_RETCODE_DEVICE_NOT_CONNECTED);
}

FTRAPI_RESULT ScannerLibrary::takeSample(void* context, std::uint32_t purpose, FTR_DATA* sample) const
{
    return m_loaded ? m_takeSample(context, purpose, sample)
                    : FTRAPI_RESULT(FTR_RETCODE_DEVICE_NOT_CONNECTED);
}

FTRAPI_RESULT ScannerLibrary::setBaseTemplate(const FTR_DATA* sample) const
{
    return m_loaded ? m_setBaseTemplate(sample) : FTRAPI_RESULT(FTR_RETCODE_DEVICE_NOT_CONNECTED);
}

FTRAPI_RESULT ScannerLibrary::enroll(void* context, std::uint32_t purpose, FTR_DATA* enrolled,
                                     FTR_ENROLL_DATA* data) const
{
    return m_loaded ? m_enroll(context, purpose, enrolled, data)
                    : FTRAPI_RESULT(FTR_RETCODE_DEVICE_NOT_CONNECTED);
}

FTRAPI_RESULT ScannerLibrary::identify(const FTR_IDENTIFY_ARRAY* candidates, std::uint32_t* matchCount,
                                       FTR_MATCHED_ARRAY* matched) const
{
    return m_loaded ? m_identify(candidates, matchCount, matched)
                    : FTRAPI_RESULT(FTR_RETCODE_DEVICE_NOT_CONNECTED);
}
