/*
 * Converts a position table item to and from the drive's byte record and formats it as a file
 * line. VisitFields gives the single field order that both FromBytes and ToBytes walk, so reading
 * and writing agree; the six reserved bytes follow the fields raw.
 */
#include "models/PosTableItem.h"

#include <cstdio>
#include <string>

#include <cstring>

namespace tavo {

namespace {

// Reads and writes the record field by field, little-endian, whatever the host.
struct CCursor {
    std::uint8_t* p;
    template <class T>
    void Put(T v)
    {
        // Shifting the unsigned copy writes the lowest byte first, negative signed values
        // included.
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            *p++ = static_cast<std::uint8_t>(u >> (8 * i));
    }
};

struct CReader {
    const std::uint8_t* p;
    template <class T>
    void Get(T& v)
    {
        std::make_unsigned_t<T> u = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            u = static_cast<std::make_unsigned_t<T>>(u | (static_cast<std::make_unsigned_t<T>>(*p++) << (8 * i)));
        v = static_cast<T>(u);
    }
};

// Same order as the struct's members: the fields fill 58 bytes, and the reserved bytes bring the
// record to 64.
template <class Visitor, class Item>
void VisitFields(Item& r, Visitor&& v)
{
    v(r.position);
    v(r.lowSpeed);
    v(r.highSpeed);
    v(r.accelTime);
    v(r.decelTime);
    v(r.command);
    v(r.waitTime);
    v(r.continuous);
    v(r.jumpTarget);
    v(r.jpt0);
    v(r.jpt1);
    v(r.jpt2);
    v(r.loopCount);
    v(r.loopJumpTarget);
    v(r.ptSet);
    v(r.loopClearItem);
    v(r.checkInpos);
    v(r.triggerPos);
    v(r.triggerTime);
    v(r.pushRatio);
    v(r.pushSpeed);
    v(r.pushPosition);
    v(r.pushMode);
}

} // namespace

PosTableItem PosTableItem::FromBytes(const std::uint8_t* bytes)
{
    PosTableItem r;
    CReader in{bytes};
    VisitFields(r, [&](auto& f) { in.Get(f); });
    // in.p now points just past the 58 field bytes.
    std::memcpy(r.reserved.data(), in.p, r.reserved.size());
    return r;
}

void PosTableItem::ToBytes(std::uint8_t* bytes) const
{
    CCursor out{bytes};
    VisitFields(*this, [&](const auto& f) { out.Put(f); });
    std::memcpy(out.p, reserved.data(), reserved.size());
}

PosTableItem::Bytes PosTableItem::ToBytes() const
{
    Bytes b{};
    ToBytes(b.data());
    return b;
}

PosTableItem PosTableItem::Erased()
{
    // From all 0xFF bytes, command reads 0xFFFF, so IsEmpty holds, and every jump field reads
    // kNoTarget.
    Bytes b;
    b.fill(0xFF);
    return FromBytes(b.data());
}

bool operator==(const PosTableItem& a, const PosTableItem& b)
{
    // Compares the serialized bytes, so the reserved bytes count as well.
    return a.ToBytes() == b.ToBytes();
}

std::string FormatPosTableLine(const PosTableItem& r)
{
    char line[400];
    // Values go out in the file order that CheckPosTableFile reads, command first, not in record
    // order; 23 values of at most 11 characters plus separators fit the 400-byte buffer.
    std::snprintf(line, sizeof line,
                  "%u\t %d\t %u\t %u\t %u\t %u\t %u\t %u\t %u\t %u\t %u\t %u\t %u\t %u\t %u\t %u\t %u\t %d\t %u\t %u\t "
                  "%u\t %d\t %u",
                  unsigned{r.command}, r.position, r.lowSpeed, r.highSpeed, unsigned{r.accelTime},
                  unsigned{r.decelTime}, unsigned{r.waitTime}, unsigned{r.continuous}, unsigned{r.jumpTarget},
                  unsigned{r.jpt0}, unsigned{r.jpt1}, unsigned{r.jpt2}, unsigned{r.loopCount},
                  unsigned{r.loopJumpTarget}, unsigned{r.ptSet}, unsigned{r.loopClearItem}, unsigned{r.checkInpos},
                  r.triggerPos, unsigned{r.triggerTime}, unsigned{r.pushRatio}, r.pushSpeed, r.pushPosition,
                  unsigned{r.pushMode});
    return line;
}

} // namespace tavo
