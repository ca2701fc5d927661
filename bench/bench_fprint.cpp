// The USB reader library on libfprint's virtual image reader: from an image arriving on the reader's
// socket to the identification result against 1,000 enrolled templates, and the share of libfprint
// (with the callback protocol), frame conversion, extraction and matching.
#include "FingerTemplate.h"
#include "LoadedScanner.h"
#include "MinutiaeExtractor.h"
#include "ScannerFrame.h"
#include "SyntheticFinger.h"
#include "VirtualReaderClient.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace engine;
using namespace ftrsim;
using Clock = std::chrono::steady_clock;

namespace {

// Nine rounds make median() pick the fifth of the sorted times when every round yields a sample; a
// round without a sample adds nothing to any of the five lists.
constexpr int rounds = 9;
constexpr int fingers = 20;

// Milliseconds from the given start to now, on the steady clock.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, sorts it and returns the element at size/2, which is the upper of the two middle
// values for an even count; main calls it only after checking that total is not empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Handed to sampleOne as its context and read back by feed. `given` keeps each round to one image,
// and `sent` marks where the sampling time starts.
struct Feeder
{
    VirtualReaderClient* client = nullptr;
    const GreyImage* image = nullptr;
    Clock::time_point sent;
    bool given = false;
};

// The reader's callback sends the image only on the first call whose mask carries
// FTR_STATE_FRAME_PROVIDED; every later call in the same round does nothing.
void feed(void* context, std::uint32_t mask, FTR_RESPONSE*, std::uint32_t, FTR_BITMAP*)
{
    auto* feeder = static_cast<Feeder*>(context);
    if ((mask & FTR_STATE_FRAME_PROVIDED) && !feeder->given) {
        feeder->given = true;
        feeder->sent = Clock::now();
        feeder->client->send(*feeder->image);
    }
}

// Builds one three-sample template from impressions 1-3 of each of the 20 synthetic fingers, then
// repeats them in turn up to 1,000 entries: entry 25 is finger index 5, seeded 6.
std::vector<LoadedScanner::Template> enrolledTemplates()
{
    std::vector<std::vector<std::vector<Minutia>>> own(fingers);
    for (int f = 0; f < fingers; ++f) {
        for (std::uint32_t i = 1; i <= 3; ++i) {
            own[std::size_t(f)].push_back(
                MinutiaeExtractor::extract(SyntheticFinger(std::uint32_t(f + 1)).impression(i)));
        }
    }
    std::vector<LoadedScanner::Template> stored;
    for (std::size_t k = 0; stored.size() < 1000; ++k) {
        stored.push_back(FingerTemplate::toBytes(own[k % fingers]));
    }
    return stored;
}

// Pixels per millimetre from the description ("…, 500 dpi"); the sensor's own when it says none.
double readerResolution(const LoadedScanner& reader)
{
    const QString description = reader.describe();
    const qsizetype dpi = description.lastIndexOf(QStringLiteral(" dpi"));
    // Searches back from " dpi" for the comma before it: in "…, 500 dpi" the text between them
    // reads as 500, which gives 500 / 25.4 ≈ 19.7 pixels per millimetre.
    const qsizetype comma = description.lastIndexOf(QLatin1Char(','), dpi);
    bool isNumber = false;
    const double dotsPerInch =
        dpi > 0 && comma >= 0 ? description.mid(comma + 1, dpi - comma - 1).toDouble(&isNumber) : 0;
    return isNumber && dotsPerInch > 0 ? dotsPerInch / 25.4 : ScannerFrame::pixelsPerMillimetre;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_NO_GLIB", "1"); // the reader's thread runs GLib's default main context
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("reader.socket"));
    // The variable is set before the library is loaded, so the virtual reader listens on a socket
    // inside the temporary folder.
    qputenv("FP_VIRTUAL_IMAGE", socket.toLocal8Bit());
    LoadedScanner reader(QStringLiteral(FPRINT_LIBRARY));
    if (!reader.isLoaded() || reader.configure(&feed) != FTR_RETCODE_OK) {
        std::fprintf(stderr, "cannot open the virtual image reader through %s\n", FPRINT_LIBRARY);
        return 1;
    }
    VirtualReaderClient client;
    if (!client.connect(socket)) {
        std::fprintf(stderr, "cannot connect to %s\n", qPrintable(socket));
        return 1;
    }
    const std::vector<LoadedScanner::Template> stored = enrolledTemplates();

    std::vector<double> total, sampling, conversion, extraction, matching;
    for (int round = 0; round < rounds; ++round) {
        // Round r probes finger r % 20 + 1 with impression 10 + r, never one of the impressions
        // 1-3 that were enrolled.
        const GreyImage image =
            SyntheticFinger(std::uint32_t(round % fingers + 1)).impression(std::uint32_t(10 + round));
        Feeder feeder{&client, &image, {}, false};
        LoadedScanner::Template sample;
        if (reader.sampleOne(&feeder, &sample) != FTR_RETCODE_OK) {
            std::fprintf(stderr, "round %d: no sample\n", round);
            continue;
        }
        // Timed from the moment feed sent the image, so this covers the socket, libfprint, the
        // callbacks, and the library's own conversion and extraction.
        sampling.push_back(millisecondsSince(feeder.sent));
        LoadedScanner::Template base = sample;
        FTR_DATA baseData{std::uint32_t(base.size()), base.data()};
        reader.setBaseTemplate(&baseData);
        std::vector<LoadedScanner::Template> copies = stored;
        std::vector<FTR_DATA> data(copies.size());
        std::vector<FTR_DATA_KEY> keys(copies.size());
        for (std::size_t i = 0; i < copies.size(); ++i) {
            data[i] = {std::uint32_t(copies[i].size()), copies[i].data()};
            // Each key points into data, and data points into copies, so all three must outlive
            // the identify call.
            keys[i].pData = &data[i];
        }
        FTR_IDENTIFY_ARRAY candidates{std::uint32_t(keys.size()), keys.data()};
        std::uint32_t count = 0;
        const auto identifyStart = Clock::now();
        // The match count and result are not read; only the time is kept.
        reader.identify(&candidates, &count, nullptr);
        matching.push_back(millisecondsSince(identifyStart));
        // The total leaves out setBaseTemplate and the building of the candidate array.
        total.push_back(sampling.back() + matching.back());

        // The conversion as the library made it, at the resolution the reader reported.
        const auto convertStart = Clock::now();
        // Conversion and extraction are run again outside the library so their share can be taken
        // out of the sampling time.
        const GreyImage frame = ScannerFrame::fromImage(image, readerResolution(reader));
        conversion.push_back(millisecondsSince(convertStart));
        const auto extractStart = Clock::now();
        MinutiaeExtractor::extract(frame);
        extraction.push_back(millisecondsSince(extractStart));
    }
    if (total.empty()) {
        return 1;
    }
    // The estimate is a difference of medians: with a sampling median of 40 ms, conversion of 5 ms
    // and extraction of 20 ms, it comes to 15 ms.
    const double libfprint = median(sampling) - median(conversion) - median(extraction);
    std::printf("Image on the virtual reader's socket to the identify result against 1,000 templates "
                "(median of %zu):\n",
                total.size());
    std::printf("  total                      %7.1f ms\n", median(total));
    std::printf("  libfprint and protocol     %7.1f ms\n", libfprint);
    std::printf("  frame conversion           %7.1f ms (reader at %.0f dpi)\n", median(conversion),
                readerResolution(reader) * 25.4);
    std::printf("  extraction                 %7.1f ms\n", median(extraction));
    std::printf("  matching (identify)        %7.1f ms\n", median(matching));
    return 0;
}
