/*
 * Reads ZIP archives held in memory. zipEntries finds the end record from the back and walks the
 * central directory into ZipEntry values; zipEntryBytes follows one such entry to its local
 * header, takes the data and checks size and CRC-32. Deflated data goes through inflate, where one
 * BitReader and one output string are shared by every block, so a block begins at the bit where
 * the last one stopped and may copy from earlier blocks' output. Failures come back as an empty
 * optional or false, never as partial output.
 */
#include "checker/zip_archive.h"

#include <array>
#include <cstddef>

namespace setup {

namespace {

// Reads a little-endian number of width bytes, at most 4: the bytes 50 4B 01 02 give 0x02014b50.
// It checks no bounds, so the caller must know that at + width lies within the string. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended.
std::uint32_t little(const std::string& bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// These are the fixed parts of the three records; names, extra fields and comments of variable
// length follow them.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;

// The bits of deflate data, least significant first.
class BitReader {
public:
    explicit BitReader(const std::string& data) : data_(data) {}
    // The next count bits (at most 16), or nothing past the end.
    std::optional<unsigned> bits(unsigned count) {
        // Bytes are taken only when the bits held don't suffice, so fewer than 8 remain after a
        // read. alignToByte and position rely on this. A count of 0 takes nothing and gives 0,
        // which codes without extra bits need.
        while (held_ < count) {
            if (at_ >= data_.size()) return std::nullopt;
            buffer_ |= static_cast<std::uint32_t>(static_cast<unsigned char>(data_[at_++]))
                       << held_;
            held_ += 8;
        }
        const unsigned value = buffer_ & ((1u << count) - 1);
        buffer_ >>= count;
        held_ -= count;
        return value;
    }
    // Drops the bits up to the next byte, for a stored block.
    void alignToByte() {
        // What is held is less than a byte, the rest of one already counted in at_, so dropping it
        // leaves position() at the next whole byte.
        buffer_ = 0;
        held_ = 0;
    }
    std::size_t position() const { return at_; }
    void skip(std::size_t bytes) { at_ += bytes; }
    const std::string& data() const { return data_; }

private:
    // A reference, not a copy: the string must outlive the reader.
    const std::string& data_;
    std::size_t at_ = 0;
    std::uint32_t buffer_ = 0;
    unsigned held_ = 0;
};

// A canonical Huffman code by its code lengths (RFC 1951, 3.2.2).
struct Huffman {
    std::array<unsigned short, 16> counts{};
    // Symbols in order of code length, and by value within a length. Lengths 2, 1, 3, 3 for
    // symbols 0 to 3 give 1, 0, 2, 3, with the codes 10, 0, 110 and 111 for symbols 0 to 3.
    std::vector<unsigned short> symbols;

    // False when the lengths over-subscribe the code.
    bool build(const unsigned char* lengths, std::size_t count) {
        counts.fill(0);
        // Every length must be below 16, the size of counts. The callers keep to this: they pass
        // 3-bit values, symbols below 16 or the fixed lengths.
        for (std::size_t i = 0; i < count; ++i) ++counts[lengths[i]];
        counts[0] = 0;
        int left = 1;
        for (int length = 1; length < 16; ++length) {
            // left is the number of codes still free at this length. Three codes of length 1 give
            // 2 - 3 = -1 and are refused. A code with some left over is accepted; decode gives
            // nothing for the unused bit patterns.
            left = left * 2 - counts[length];
            if (left < 0) return false;
        }
        std::array<unsigned short, 16> offsets{};
        // Stops at 14 because each pass writes the entry for length + 1.
        for (int length = 1; length < 15; ++length)
            offsets[length + 1] = offsets[length] + counts[length];
        symbols.assign(count, 0);
        for (std::size_t i = 0; i < count; ++i)
            if (lengths[i] != 0) symbols[offsets[lengths[i]]++] = static_cast<unsigned short>(i);
        return true;
    }

    // The next symbol, or nothing for bits that are no code.
    std::optional<unsigned> decode(BitReader& reader) const {
        // Works without a table of codes: first is the lowest code of the current length and index
        // the place of its symbol. With the lengths 2, 1, 3, 3, the bits 110 pass lengths 1 and 2;
        // at length 3 code and first are both 6 and index is 2, so the result is symbols[2],
        // symbol 2.
        int code = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length < 16; ++length) {
            const auto bit = reader.bits(1);
            if (!bit) return std::nullopt;
            code |= static_cast<int>(*bit);
            const int count = counts[length];
            if (code - count < first) return symbols[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return std::nullopt;
    }
};

constexpr unsigned short kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr unsigned char kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr unsigned short kDistanceBase[] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr unsigned char kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// One block's symbols into out, up to its end-of-block code.
bool inflateBlock(BitReader& reader, const Huffman& literals, const Huffman& distances,
                  std::string& out, std::size_t limit) {
    for (;;) {
        const auto symbol = literals.decode(reader);
        if (!symbol) return false;
        if (*symbol < 256) {
            // Checked before the byte is added, so out never grows past limit.
            if (out.size() >= limit) return false;
            out += static_cast<char>(*symbol);
            continue;
        }
        if (*symbol == 256) return true;
        const unsigned lengthCode = *symbol - 257;
        // The fixed code also has symbols 286 and 287, which would index past the 29 entries of
        // the length tables.
        if (lengthCode >= 29) return false;
        // The stream holds the length's extra bits, the distance code and the distance's extra
        // bits in this order, so the reads can't be swapped. Symbol 265 has index 8: base 11 and
        // one extra bit, hence length 11 or 12.
        const auto lengthExtra = reader.bits(kLengthExtra[lengthCode]);
        const auto distanceCode = distances.decode(reader);
        if (!lengthExtra || !distanceCode || *distanceCode >= 30) return false;
        const auto distanceExtra = reader.bits(kDistanceExtra[*distanceCode]);
        if (!distanceExtra) return false;
        const std::size_t length = kLengthBase[lengthCode] + *lengthExtra;
        const std::size_t distance = kDistanceBase[*distanceCode] + *distanceExtra;
        // A distance may reach back into earlier blocks but not before the start of the output.
        // Without this check the subtraction in the copy would wrap.
        if (distance > out.size() || out.size() + length > limit) return false;
        // Copies byte by byte because source and target may overlap: with "ab" in out, distance 2
        // and length 5 append "ababa", reading bytes this same loop has added.
        for (std::size_t i = 0; i < length; ++i) out += out[out.size() - distance];
    }
}

// The code lengths of a dynamic block's two codes (RFC 1951, 3.2.7).
bool readDynamicCodes(BitReader& reader, Huffman& literals, Huffman& distances) {
    const auto literalCount = reader.bits(5);
    const auto distanceCount = reader.bits(5);
    const auto lengthCount = reader.bits(4);
    if (!literalCount || !distanceCount || !lengthCount) return false;
    const unsigned literalsTotal = *literalCount + 257;
    const unsigned distancesTotal = *distanceCount + 1;
    // These limits also keep the lengths array below, 286 + 30 entries, from overflowing.
    if (literalsTotal > 286 || distancesTotal > 30) return false;
    static constexpr unsigned char kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                 11, 4,  12, 3, 13, 2, 14, 1, 15};
    unsigned char lengthLengths[19] = {};
    // The lengths come in the order of kOrder, 4 to 19 of them; those not sent stay 0, meaning the
    // symbol is unused.
    for (unsigned i = 0; i < *lengthCount + 4; ++i) {
        const auto length = reader.bits(3);
        if (!length) return false;
        lengthLengths[kOrder[i]] = static_cast<unsigned char>(*length);
    }
    Huffman lengthCode;
    if (!lengthCode.build(lengthLengths, 19)) return false;
    // Literal and distance lengths fill one array without a break, since a repeat may run from the
    // first group into the second.
    unsigned char lengths[286 + 30] = {};
    unsigned filled = 0;
    while (filled < literalsTotal + distancesTotal) {
        const auto symbol = lengthCode.decode(reader);
        if (!symbol) return false;
        if (*symbol < 16) {
            lengths[filled++] = static_cast<unsigned char>(*symbol);
            continue;
        }
        unsigned char value = 0;
        std::optional<unsigned> repeat;
        // 16 repeats the previous length 3 to 6 times, so it can't come first; 17 gives 3 to 10
        // zeros, and 18 gives 11 to 138.
        if (*symbol == 16) {
            if (filled == 0) return false;
            value = lengths[filled - 1];
            repeat = reader.bits(2);
            if (repeat) *repeat += 3;
        } else if (*symbol == 17) {
            repeat = reader.bits(3);
            if (repeat) *repeat += 3;
        } else {
            repeat = reader.bits(7);
            if (repeat) *repeat += 11;
        }
        if (!repeat || filled + *repeat > literalsTotal + distancesTotal) return false;
        for (unsigned i = 0; i < *repeat; ++i) lengths[filled++] = value;
    }
    if (lengths[256] == 0) return false;  // no end of block
    return literals.build(lengths, literalsTotal) &&
           distances.build(lengths + literalsTotal, distancesTotal);
}

}  // namespace

std::uint32_t crc32(const std::string& bytes) {
    // Built on the first call and kept for later ones. Each entry is the effect of one byte value,
    // worked out bit by bit with the low bit first.
    static const auto table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    // Starting from all ones makes leading zero bytes count. Empty input gives 0, as the final
    // inversion undoes the start value.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::optional<std::string> inflate(const std::string& data, std::size_t limit) {
    BitReader reader(data);
    std::string out;
    for (;;) {
        const auto last = reader.bits(1);
        const auto type = reader.bits(2);
        if (!last || !type) return std::nullopt;
        if (*type == 0) {
            reader.alignToByte();
            const std::size_t at = reader.position();
            if (at + 4 > data.size()) return std::nullopt;
            // A stored block starts with its length and that length's complement: 5 must be
            // followed by 0xFFFA. Both sizes are checked before anything is appended.
            const std::uint32_t length = little(data, at, 2);
            if ((length ^ 0xFFFF) != little(data, at + 2, 2)) return std::nullopt;
            if (at + 4 + length > data.size() || out.size() + length > limit) return std::nullopt;
            out.append(data, at + 4, length);
            // The bytes were taken from data directly, so the reader has to be moved past the 4
            // header bytes and the content before the next block.
            reader.skip(4 + length);
        } else if (*type == 1) {
            unsigned char lengths[288 + 30];
            // The fixed code's lengths, known in advance: 8 bits for 0 to 143, 9 up to 255, 7 up
            // to 279 and 8 for the rest. They can't over-subscribe, so the results of build aren't
            // looked at.
            for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
            for (int i = 0; i < 30; ++i) lengths[288 + i] = 5;
            Huffman literals;
            Huffman distances;
            literals.build(lengths, 288);
            distances.build(lengths + 288, 30);
            if (!inflateBlock(reader, literals, distances, out, limit)) return std::nullopt;
        } else if (*type == 2) {
            Huffman literals;
            Huffman distances;
            if (!readDynamicCodes(reader, literals, distances) ||
                !inflateBlock(reader, literals, distances, out, limit))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (*last) return out;
    }
}

std::optional<std::vector<ZipEntry>> zipEntries(const std::string& archive) {
    // Without this the subtraction below would wrap for short input.
    if (archive.size() < kEndSize) return std::nullopt;
    // The end record stands last, before a comment of at most 65535 bytes.
    std::size_t end = archive.size() - kEndSize;
    // For 100000 bytes the search starts at 99978 and ends at 34443.
    const std::size_t lowest = end > 65535 ? end - 65535 : 0;
    while (little(archive, end, 4) != kEndSignature) {
        if (end == lowest) return std::nullopt;
        --end;
    }
    const std::uint32_t disk = little(archive, end + 4, 2);
    const std::uint32_t directoryDisk = little(archive, end + 6, 2);
    const std::uint32_t count = little(archive, end + 10, 2);
    const std::uint32_t directorySize = little(archive, end + 12, 4);
    const std::uint32_t directoryAt = little(archive, end + 16, 4);
    // Spanned archives and ZIP64 (whose fields here are all ones) are not read.
    if (disk != 0 || directoryDisk != 0 || count == 0xFFFF || directoryAt == 0xFFFFFFFFu ||
        static_cast<std::size_t>(directoryAt) + directorySize > end)
        return std::nullopt;
    std::vector<ZipEntry> entries;
    std::size_t at = directoryAt;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each header must end before the end record, which also keeps the reads below within the
        // archive.
        if (at + kCentralSize > end || little(archive, at, 4) != kCentralSignature)
            return std::nullopt;
        const std::size_t nameSize = little(archive, at + 28, 2);
        const std::size_t extraSize = little(archive, at + 30, 2);
        const std::size_t commentSize = little(archive, at + 32, 2);
        if (at + kCentralSize + nameSize > end) return std::nullopt;
        ZipEntry entry;
        entry.method = static_cast<std::uint16_t>(little(archive, at + 10, 2));
        entry.crc = little(archive, at + 16, 4);
        entry.compressedSize = little(archive, at + 20, 4);
        entry.size = little(archive, at + 24, 4);
        entry.localHeader = little(archive, at + 42, 4);
        entry.name = archive.substr(at + kCentralSize, nameSize);
        // Encrypted (flag bit 0), or sizes kept in a ZIP64 field.
        if ((little(archive, at + 8, 2) & 1) != 0 || entry.size == 0xFFFFFFFFu ||
            entry.compressedSize == 0xFFFFFFFFu || entry.localHeader == 0xFFFFFFFFu)
            return std::nullopt;
        entries.push_back(std::move(entry));
        // The next header follows the variable parts; its signature check at the top of the loop
        // catches a wrong step.
        at += kCentralSize + nameSize + extraSize + commentSize;
    }
    return entries;
}

std::optional<std::string> zipEntryBytes(const std::string& archive, const ZipEntry& entry) {
    const std::size_t at = entry.localHeader;
    if (at + kLocalSize > archive.size() || little(archive, at, 4) != kLocalSignature)
        return std::nullopt;
    // The local header has its own name and extra lengths, which may differ from the central
    // directory's, so the start of the data is worked out from these.
    const std::size_t dataAt =
        at + kLocalSize + little(archive, at + 26, 2) + little(archive, at + 28, 2);
    if (dataAt + entry.compressedSize > archive.size()) return std::nullopt;
    const std::string data = archive.substr(dataAt, entry.compressedSize);
    std::optional<std::string> bytes;
    if (entry.method == 0) {
        bytes = data;
    } else if (entry.method == 8) {
        // The declared size is the limit, so data that would unpack to more is refused while
        // unpacking.
        bytes = inflate(data, entry.size);
    }
    // bytes is still empty here for any other method. The size is compared too, as inflate accepts
    // output shorter than its limit.
    if (!bytes || bytes->size() != entry.size || crc32(*bytes) != entry.crc) return std::nullopt;
    return bytes;
}

}  // namespace setup
