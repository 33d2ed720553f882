// Little-endian numbers appended to a byte array (the RIFF files).
#pragma once
#include <QByteArray>
#include <QtEndian>
#include <cstdint>

namespace artgen {

inline void Put16(QByteArray& out, std::uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void Put32(QByteArray& out, std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

}  // namespace artgen
