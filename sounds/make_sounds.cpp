// Writes the program's own sounds into the directory given as the only
// argument:
//   one.wav  the alarm: a two-note chime, high then low, ringing out;
//   two.wav  each repeat: one short, even beep.
// Both are 16-bit PCM, mono, 44100 Hz. Every note fades in over a few
// milliseconds and every sound fades out to silence, so none of them clicks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;

// A raised-cosine ramp from 0 at t = 0 to 1 at t = length.
double ramp(double t, double length) {
    if (t <= 0) return 0;
    if (t >= length) return 1;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / length);
}

// Adds a struck bell-like note: the fundamental and two overtones, each
// dying away exponentially, the higher ones faster.
void addNote(std::vector<double>& out, double start, double frequency) {
    constexpr double kAttack = 0.006;  // seconds
    constexpr double kDecay = 0.35;    // time constant of the fundamental
    const double overtones[][2] = {{1, 1.0}, {2, 0.35}, {3, 0.12}};  // multiple, level
    for (std::size_t i = static_cast<std::size_t>(start * kRate); i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate - start;
        double value = 0;
        for (const auto& [multiple, level] : overtones)
            value += level * std::exp(-t * multiple / kDecay) *
                     std::sin(2 * std::numbers::pi * frequency * multiple * t);
        out[i] += ramp(t, kAttack) * value;
    }
}

// Fades the last `length` seconds out to silence.
void fadeOut(std::vector<double>& out, double length) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        double left = static_cast<double>(out.size() - 1 - i) / kRate;
        out[i] *= ramp(left, length);
    }
}

// Scales to the given peak (a fraction of full scale) and rounds to 16 bits.
std::vector<std::int16_t> toPcm(const std::vector<double>& in, double peak) {
    double largest = 0;
    for (double v : in) largest = std::max(largest, std::abs(v));
    double scale = largest > 0 ? peak * 32767 / largest : 0;
    std::vector<std::int16_t> out;
    out.reserve(in.size());
    for (double v : in) out.push_back(static_cast<std::int16_t>(std::lround(v * scale)));
    return out;
}

std::vector<std::int16_t> chime() {
    std::vector<double> out(static_cast<std::size_t>(1.6 * kRate));
    addNote(out, 0.00, 659.26);  // E5
    addNote(out, 0.45, 523.25);  // C5
    fadeOut(out, 0.08);
    return toPcm(out, 0.7);
}

std::vector<std::int16_t> beep() {
    constexpr double kLength = 0.22, kAttack = 0.01, kRelease = 0.04;
    std::vector<double> out(static_cast<std::size_t>(kLength * kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        out[i] = ramp(t, kAttack) * std::sin(2 * std::numbers::pi * 880 * t);  // A5
    }
    fadeOut(out, kRelease);
    return toPcm(out, 0.5);
}

void put16(std::ofstream& out, std::uint16_t v) {
    char bytes[] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A canonical WAV file: RIFF header, a 16-byte fmt chunk, the data chunk.
bool writeWav(const fs::path& path, const std::vector<std::int16_t>& samples) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);         // fmt chunk size
    put16(out, 1);          // PCM
    put16(out, 1);          // mono
    put32(out, kRate);      // frames per second
    put32(out, kRate * 2);  // bytes per second
    put16(out, 2);          // bytes per frame
    put16(out, 16);         // bits per sample
    out.write("data", 4);
    put32(out, dataBytes);
    for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
    out.close();
    return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& [name, samples] : {std::pair{"one.wav", chime()}, std::pair{"two.wav", beep()}}) {
        if (!writeWav(dir / name, samples)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (dir / name).c_str());
            return 1;
        }
    }
    return 0;
}
