/*
 * Converts single vertex elements between their stored formats and four floats, and describes a
 * vertex layout as one 4-bit format code per data type. Element sizes and component counts come
 * from the formats table, indexed by the format value. vertexSize and getOffset walk the types in
 * enum order, so a type's offset depends on which earlier types are present, not on the order of
 * the add calls.
 */
#include "formats/VertexFormat.h"

#include "formats/HalfFloat.h"

#include <cmath>
#include <cstring>

namespace gr {

namespace {

const char* const typeNames[DT_SIZE] = {
    "DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES", "DT_NORMAL", "DT_DIFFUSE",
    "DT_SPECULAR", "DT_TEX0",      "DT_TEX1",        "DT_TEX2",        "DT_TEX3",   "DT_TANGENT",
};

struct FormatInfo {
    const char* name;
    int bytes;
    int dim;
};

// The rows follow the order of VertexDataFormat, because the format value indexes this table
// directly.
const FormatInfo formats[DF_SIZE] = {
    {"NONE", 0, 0}, {"S_32", 4, 1},   {"S_16", 2, 1},   {"S_8", 1, 1},    {"V2_32", 8, 2},  {"V2_16", 4, 2},
    {"V2_8", 2, 2}, {"V3_32", 12, 3}, {"V3_16", 6, 3},  {"V3_8", 3, 3},   {"V4_32", 16, 4}, {"V4_16", 8, 4},
    {"V4_8", 4, 4}, {"V4_5", 2, 4},   {"V2_16F", 4, 2}, {"V3_16F", 6, 3}, {"V4_16F", 8, 4},
};

// An alignment of 0 or 1 leaves the value as it is. Example: roundUp(6, 4) is 8.
int roundUp(int value, int align) { return align > 1 ? (value + align - 1) / align * align : value; }

template <class T>
T saturate(float f, float lo, float hi) {
    // NaN fails f == f and becomes 0. Other values are clamped, then truncated toward zero by the
    // cast, so 127.9 gives 127, and -3 gives 0 for a 0..255 range.
    if (!(f == f))
        return 0;
    if (f < lo)
        f = lo;
    if (f > hi)
        f = hi;
    return static_cast<T>(f);
}

} // namespace

const char* toString(VertexDataType type) { return type >= 0 && type < DT_SIZE ? typeNames[type] : ""; }

const char* toString(VertexDataFormat format) { return format >= 0 && format < DF_SIZE ? formats[format].name : ""; }

int getDataSize(VertexDataFormat format) { return format >= 0 && format < DF_SIZE ? formats[format].bytes : 0; }

int getDataDim(VertexDataFormat format) { return format >= 0 && format < DF_SIZE ? formats[format].dim : 0; }

void getVertexData(VertexDataFormat format, const void* srcv, float out[4]) {
    const uint8_t* src = static_cast<const uint8_t*>(srcv);
    // Zeroing first leaves the components the format lacks at 0, and an unknown format returns all
    // zeros.
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    int dim = getDataDim(format);
    switch (format) {
    case DF_S_32:
    case DF_V2_32:
    case DF_V3_32:
    case DF_V4_32:
        // The floats are copied as raw bytes, so the source needs no float alignment.
        std::memcpy(out, src, 4 * dim);
        break;
    case DF_S_16:
    case DF_V2_16:
    case DF_V3_16:
    case DF_V4_16:
        for (int i = 0; i < dim; ++i) {
            int16_t v;
            std::memcpy(&v, src + 2 * i, 2);
            out[i] = v;
        }
        break;
    case DF_S_8:
    case DF_V2_8:
    case DF_V3_8:
        for (int i = 0; i < dim; ++i)
            out[i] = static_cast<int8_t>(src[i]);
        break;
    case DF_V4_8:
        // Four 8-bit components: colours, so unsigned.
        for (int i = 0; i < 4; ++i)
            out[i] = src[i];
        break;
    case DF_V4_5: {
        uint16_t v = static_cast<uint16_t>(src[0] | src[1] << 8);
        // The fields keep their raw 0..31 values and are not normalized; bit 15 becomes 1 or 0.
        out[0] = v & 31;
        out[1] = (v >> 5) & 31;
        out[2] = (v >> 10) & 31;
        out[3] = (v & 0x8000) ? 1.0f : 0.0f;
        break;
    }
    case DF_V2_16F:
    case DF_V3_16F:
    case DF_V4_16F:
        for (int i = 0; i < dim; ++i) {
            uint16_t h;
            std::memcpy(&h, src + 2 * i, 2);
            out[i] = halfToFloat(h);
        }
        break;
    default:
        break;
    }
}

void setVertexData(VertexDataFormat format, void* dstv, const float in[4]) {
    uint8_t* dst = static_cast<uint8_t*>(dstv);
    int dim = getDataDim(format);
    switch (format) {
    case DF_S_32:
    case DF_V2_32:
    case DF_V3_32:
    case DF_V4_32:
        std::memcpy(dst, in, 4 * dim);
        break;
    case DF_S_16:
    case DF_V2_16:
    case DF_V3_16:
    case DF_V4_16:
        for (int i = 0; i < dim; ++i) {
            int16_t v = saturate<int16_t>(in[i], -32768.0f, 32767.0f);
            std::memcpy(dst + 2 * i, &v, 2);
        }
        break;
    case DF_S_8:
    case DF_V2_8:
    case DF_V3_8:
        for (int i = 0; i < dim; ++i)
            dst[i] = static_cast<uint8_t>(saturate<int8_t>(in[i], -128.0f, 127.0f));
        break;
    case DF_V4_8:
        for (int i = 0; i < 4; ++i)
            dst[i] = saturate<uint8_t>(in[i], 0.0f, 255.0f);
        break;
    case DF_V4_5: {
        // Each field is clamped to 0..31, and any nonzero fourth component sets bit 15; the result
        // is written low byte first.
        uint16_t v = static_cast<uint16_t>(saturate<int>(in[0], 0.0f, 31.0f) | saturate<int>(in[1], 0.0f, 31.0f) << 5 |
                                           saturate<int>(in[2], 0.0f, 31.0f) << 10 | (in[3] != 0.0f ? 0x8000 : 0));
        dst[0] = static_cast<uint8_t>(v);
        dst[1] = static_cast<uint8_t>(v >> 8);
        break;
    }
    case DF_V2_16F:
    case DF_V3_16F:
    case DF_V4_16F:
        for (int i = 0; i < dim; ++i) {
            uint16_t h = floatToHalf(in[i]);
            std::memcpy(dst + 2 * i, &h, 2);
        }
        break;
    default:
        break;
    }
}

VertexFormat::VertexFormat() : m_codes{}, m_vertexAlign(1), m_elementAlign(1) {}

VertexFormat& VertexFormat::setData(VertexDataType type, VertexDataFormat format) {
    if (type < 0 || type >= DT_SIZE)
        return *this;
    // A format outside the table is stored as DF_NONE, which removes the type.
    uint8_t code = static_cast<uint8_t>(format >= 0 && format < DF_SIZE ? format : DF_NONE);
    // Two types share a byte, so the other type's nibble is masked and kept.
    uint8_t& b = m_codes[type / 2];
    if (type & 1)
        b = static_cast<uint8_t>((b & 0x0F) | code << 4);
    else
        b = static_cast<uint8_t>((b & 0xF0) | code);
    return *this;
}

VertexDataFormat VertexFormat::getDataFormat(VertexDataType type) const {
    if (type < 0 || type >= DT_SIZE)
        return DF_NONE;
    uint8_t b = m_codes[type / 2];
    return static_cast<VertexDataFormat>((type & 1) ? b >> 4 : b & 0x0F);
}

VertexFormat& VertexFormat::addTextureCoordinate(VertexDataFormat format) {
    for (int t = DT_TEX0; t <= DT_TEX2; ++t)
        if (!hasData(static_cast<VertexDataType>(t)))
            return setData(static_cast<VertexDataType>(t), format);
    // Once DT_TEX0..DT_TEX2 are all present, every further call overwrites the format of DT_TEX3.
    return setData(DT_TEX3, format);
}

int VertexFormat::textureCoordinates() const {
    int n = 0;
    for (int t = DT_TEX0; t <= DT_TEX3; ++t)
        if (hasData(static_cast<VertexDataType>(t)))
            ++n;
    return n;
}

int VertexFormat::vertexSize() const {
    int size = 0;
    for (int t = 0; t < DT_SIZE; ++t)
        size += roundUp(getDataSize(getDataFormat(static_cast<VertexDataType>(t))), m_elementAlign);
    return roundUp(size, m_vertexAlign);
}

int VertexFormat::getOffset(VertexDataType type) const {
    if (!hasData(type))
        return -1;
    int offset = 0;
    // Only types earlier in enum order count: with a DF_V3_32 position and normal, the normal sits
    // at 12 whatever the order of the add calls.
    for (int t = 0; t < type; ++t)
        offset += roundUp(getDataSize(getDataFormat(static_cast<VertexDataType>(t))), m_elementAlign);
    return offset;
}

bool VertexFormat::operator==(const VertexFormat& other) const {
    return std::memcmp(m_codes, other.m_codes, sizeof(m_codes)) == 0;
}

} // namespace gr
