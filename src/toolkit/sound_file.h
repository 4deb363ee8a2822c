// Opening an alarm file without ever blocking, and checking that it is a WAV
// file the player can take, before any decoder sees it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sound {

// An open regular file. Closes its descriptor when destroyed unless it has
// been handed on with release().
class File {
public:
    File() = default;
    File(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    std::uint64_t size() const { return m_size; }
    int release();

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// Opens path read-only so that the open itself cannot wait (a FIFO with no
// writer, a device): O_NONBLOCK and O_CLOEXEC, then fstat on the descriptor.
// Anything but a regular file is refused, whatever a symbolic link points to.
File openRegularFile(const std::string& path);

// Opens the first regular file of that name in the directories in order (an
// empty directory stands for the working directory, where the name is taken
// as it stands). A directory, FIFO or device of that name is passed over.
File openFirstRegular(const std::string& fileName, const std::vector<std::string>& dirs);

// The WAVE format codes the player knows.
enum : std::uint16_t {
    kFormatPcm = 0x0001,
    kFormatMsAdpcm = 0x0002,
    kFormatFloat = 0x0003,
    kFormatALaw = 0x0006,
    kFormatMuLaw = 0x0007,
    kFormatImaAdpcm = 0x0011,
    kFormatExtensible = 0xFFFE,
};

// What the header of a WAV file says, as far as the player needs it.
struct WavInfo {
    std::uint16_t format = 0;  // the sub-format for an extensible file
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
    std::uint16_t samplesPerBlock = 0;  // ADPCM only
    std::uint64_t dataBytes = 0;        // the samples the file really holds

    bool isAdpcm() const { return format == kFormatMsAdpcm || format == kFormatImaAdpcm; }
    // Sample frames in the file, for an ADPCM file.
    std::uint64_t adpcmFrames() const;
};

// Reads the RIFF/WAVE header of the file from its start: a "fmt " chunk of a
// known encoding with sane values, then a "data" chunk with at least one
// block of samples in the file. Nullopt for anything else: another container
// or encoding (Ogg, MP3, FLAC, MIDI, GSM), text, zeros, a header cut short.
std::optional<WavInfo> readWavHeader(const File& file);

}  // namespace sound
