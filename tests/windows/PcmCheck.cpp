// pcm-check: whether a recording of the music, as a sound device got it
// (signed 16-bit little-endian mono at 22050 Hz, after the system's own
// conversions and delays), plays the offline render's samples right.
//   pcm-check RECORDED.raw REFERENCE.wav
// The recording must have sound, no offset (samples played as unsigned
// would sit 128 steps off and sound twice as loud), the loudness of the
// reference, and follow its waveform at some delay. Prints the figures;
// status 0 when all hold, 1 when not, 2 on bad usage.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr long kRate = 22050;
constexpr long kSpan = 3 * kRate;
constexpr long kWindow = 4000;
constexpr long kMaxLag = 8000;

std::vector<unsigned char> bytesOf(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long firstSound(const std::vector<double>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0)
            return static_cast<long>(i);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: pcm-check RECORDED.raw REFERENCE.wav\n", stderr);
        return 2;
    }
    const std::vector<unsigned char> raw = bytesOf(argv[1]);
    const std::vector<unsigned char> wav = bytesOf(argv[2]);
    std::vector<double> recorded;  // in steps of the 8-bit reference
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
        recorded.push_back(static_cast<short>(raw[i] | raw[i + 1] << 8) / 256.0);
    std::vector<double> reference;
    for (size_t i = 44; i < wav.size(); ++i)
        reference.push_back(static_cast<int>(wav[i]) - 128);
    const long start = firstSound(recorded);
    const long referenceStart = firstSound(reference);
    if (start < 0 || referenceStart < 0 || static_cast<long>(recorded.size()) < start + kSpan
        || static_cast<long>(reference.size()) < referenceStart + kSpan + kMaxLag) {
        std::printf("pcm-check: too little sound (recorded %zu samples)\n", recorded.size());
        return 1;
    }
    double sum = 0, square = 0, referenceSquare = 0;
    for (long i = 0; i < kSpan; ++i) {
        sum += recorded[start + i];
        square += recorded[start + i] * recorded[start + i];
        referenceSquare += reference[referenceStart + i] * reference[referenceStart + i];
    }
    const double mean = sum / kSpan;
    const double loudness = std::sqrt(square / kSpan) / std::sqrt(referenceSquare / kSpan);
    // The waveform: the best match of a window of the recording with the
    // reference at any delay within the reach searched.
    double best = -1;
    long bestLag = 0;
    const long from = start + kRate / 2;
    for (long lag = -kMaxLag; lag <= kMaxLag; ++lag) {
        const long at = referenceStart + kRate / 2 + lag;
        if (at < 0)
            continue;
        double product = 0, a = 0, b = 0;
        for (long i = 0; i < kWindow; ++i) {
            product += recorded[from + i] * reference[at + i];
            a += recorded[from + i] * recorded[from + i];
            b += reference[at + i] * reference[at + i];
        }
        const double match = product / (std::sqrt(a * b) + 1e-9);
        if (match > best) {
            best = match;
            bestLag = lag;
        }
    }
    std::printf("pcm-check: offset %.2f steps, loudness %.2f of the reference, waveform match %.3f at %ld samples\n",
                mean, loudness, best, bestLag);
    const bool right = std::fabs(mean) < 3 && loudness > 0.75 && loudness < 1.33 && best > 0.8;
    return right ? 0 : 1;
}
