/*
 * Finds and opens a regular file by name, then walks its RIFF chunks to decide whether the
 * encoding is accepted. openFirstRegular tries the directories in turn through openRegularFile,
 * which hands back a File owning the descriptor. readWavHeader takes such a File, lets parseFormat
 * fill a WavInfo from the "fmt " chunk, and measures the samples from the "data" chunk. Failure
 * comes back as a closed File or an empty optional, with no reason attached.
 */
#include "toolkit/sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace sound {

// Leaves -1 in the source, so only one of the two objects closes the descriptor. The source keeps
// its old size, which means nothing once isOpen() is false.
File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size) {}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
    }
    return *this;
}

File::~File() {
    if (m_fd >= 0) ::close(m_fd);
}

// The caller must close the returned descriptor; this object then counts as closed, and its
// destructor does nothing.
int File::release() { return std::exchange(m_fd, -1); }

File openRegularFile(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {};
    struct stat st {};
    // Checking the descriptor rather than the path means the file examined is the very one that
    // was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    return File(fd, static_cast<std::uint64_t>(st.st_size));
}

File openFirstRegular(const std::string& fileName, const std::vector<std::string>& dirs) {
    if (fileName.empty()) return {};
    for (const std::string& dir : dirs) {
        File file = openRegularFile(dir.empty() ? fileName : dir + "/" + fileName);
        // A closed File here covers a missing or unreadable file too, so the search goes on to the
        // next directory.
        if (file.isOpen()) return file;
    }
    return {};
}

std::uint64_t WavInfo::adpcmFrames() const {
    if (blockAlign == 0) return 0;
    return (dataBytes / blockAlign + 1) * samplesPerBlock;
}

namespace {

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char* p) { return le16(p) | static_cast<std::uint32_t>(le16(p + 2)) << 16; }

// Reads exactly n bytes at offset, or fails.
bool readAt(const File& file, std::uint64_t offset, unsigned char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        // pread leaves the descriptor's own position alone, so whoever gets it from release() is
        // not affected by the header reads.
        ssize_t got = ::pread(file.fd(), out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended before n bytes arrived, which counts as failure just like an
        // error.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// The values of a "fmt " chunk, checked for the encodings the player takes.
bool parseFormat(const unsigned char* fmt, std::uint32_t size, WavInfo& info) {
    // size is the length the chunk declares, and it decides which optional fields may be read. On
    // failure info may be left half filled, so the caller must drop it.
    if (size < 16) return false;
    info.format = le16(fmt);
    info.channels = le16(fmt + 2);
    info.rate = le32(fmt + 4);
    info.blockAlign = le16(fmt + 12);
    info.bits = le16(fmt + 14);
    const std::uint16_t extra = size >= 18 ? le16(fmt + 16) : 0;
    if (info.format == kFormatExtensible) {
        if (size < 40 || extra < 22) return false;
        info.format = le16(fmt + 24);  // the first two bytes of the sub-format's GUID
    }
    if (info.channels == 0 || info.channels > 8 || info.rate == 0 || info.blockAlign == 0) return false;
    switch (info.format) {
    case kFormatPcm:
        if (info.bits != 8 && info.bits != 16 && info.bits != 24 && info.bits != 32) return false;
        break;
    case kFormatFloat:
        if (info.bits != 32 && info.bits != 64) return false;
        break;
    case kFormatALaw:
    case kFormatMuLaw:
        if (info.bits != 8) return false;
        break;
    case kFormatImaAdpcm:
        // Each channel takes 4 bytes at the head of a block, so a block must be larger than that
        // to hold any further samples.
        if (info.bits != 4 || info.blockAlign <= 4 * info.channels) return false;
        // Prefers the declared count and otherwise derives it: two samples per remaining byte,
        // shared among the channels, plus one from the block head. Mono with 256-byte blocks gives
        // 252 * 2 / 1 + 1 = 505.
        info.samplesPerBlock = size >= 20 && extra >= 2 ? le16(fmt + 18)
                                                        : static_cast<std::uint16_t>(
                                                              (info.blockAlign - 4 * info.channels) * 2 / info.channels + 1);
        if (info.samplesPerBlock == 0) return false;
        break;
    case kFormatMsAdpcm:
        if (info.bits != 4 || size < 20 || extra < 2) return false;
        info.samplesPerBlock = le16(fmt + 18);
        if (info.samplesPerBlock == 0) return false;
        break;
    default:
        return false;  // GSM, MP3 and the rest
    }
    return true;
}

}  // namespace

std::optional<WavInfo> readWavHeader(const File& file) {
    if (!file.isOpen()) return std::nullopt;
    unsigned char riff[12];
    if (!readAt(file, 0, riff, sizeof riff)) return std::nullopt;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return std::nullopt;
    // Room at least for the two chunk headers and a format; writers that
    // stream leave the largest size.
    if (le32(riff + 4) < 4 + 8 + 16 + 8) return std::nullopt;

    WavInfo info;
    bool haveFormat = false;
    std::uint64_t at = 12;
    // A few chunks (LIST, fact, cue and the like) may come before the data.
    for (int chunks = 0; chunks < 64 && at + 8 <= file.size(); ++chunks) {
        unsigned char head[8];
        if (!readAt(file, at, head, sizeof head)) return std::nullopt;
        const std::uint32_t size = le32(head + 4);
        const std::uint64_t body = at + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (haveFormat || size > file.size() - body) return std::nullopt;
            unsigned char fmt[40] = {};
            // Longer format chunks are cut to the buffer, and shorter ones leave its tail zero.
            const std::uint32_t used = size < sizeof fmt ? size : sizeof fmt;
            if (!readAt(file, body, fmt, used) || !parseFormat(fmt, size, info)) return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            const std::uint64_t inFile = file.size() - body;
            // A declared size beyond the end is cut to what is there: with body at 44 in a
            // 1044-byte file, a size of 0xFFFFFFFF gives 1000.
            info.dataBytes = size < inFile ? size : inFile;
            if (info.dataBytes < info.blockAlign) return std::nullopt;
            return info;
        }
        // Chunks are padded to an even length, and the pad byte is not in size: a chunk at 12 with
        // size 27 has its body at 20 and the next header at 48. The sum is 64-bit, so a huge size
        // ends the loop instead of wrapping back.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace sound
