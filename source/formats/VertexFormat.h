// Layout of one vertex: which data types it holds, in which element formats.
#pragma once

#include <cstdint>

namespace gr {

enum VertexDataType {
    DT_POSITION = 0,
    DT_POSITIONT, // pre-transformed (screen-space) position
    DT_BONEWEIGHTS,
    DT_BONEINDICES,
    DT_NORMAL,
    DT_DIFFUSE,
    DT_SPECULAR,
    DT_TEX0,
    DT_TEX1,
    DT_TEX2,
    DT_TEX3,
    DT_TANGENT,
    DT_SIZE
};

enum VertexDataFormat {
    DF_NONE = 0, // data type absent
    DF_S_32,
    DF_S_16,
    DF_S_8,
    DF_V2_32,
    DF_V2_16,
    DF_V2_8,
    DF_V3_32,
    DF_V3_16,
    DF_V3_8,
    DF_V4_32,
    DF_V4_16,
    DF_V4_8,
    DF_V4_5, // three 5-bit fields and the sign bit as a fourth component
    DF_V2_16F,
    DF_V3_16F,
    DF_V4_16F,
    DF_SIZE
};

// Stored names: "DT_POSITION", ..., and "NONE", "S_32", ...
const char* toString(VertexDataType type);
const char* toString(VertexDataFormat format);
// Bytes of one element, and its component count.
int getDataSize(VertexDataFormat format);
int getDataDim(VertexDataFormat format);

// Reads one element as four floats (integers keep their numeric value, halves
// widen; trailing components the format lacks are zero).
void getVertexData(VertexDataFormat format, const void* src, float out[4]);
// Writes one element from four floats; integers are rounded toward zero and
// saturated to their range.
void setVertexData(VertexDataFormat format, void* dst, const float in[4]);

class VertexFormat {
public:
    VertexFormat();

    VertexFormat& addPosition(VertexDataFormat format = DF_V3_32) { return setData(DT_POSITION, format); }
    VertexFormat& addTransformedPosition(VertexDataFormat format = DF_V4_32) { return setData(DT_POSITIONT, format); }
    VertexFormat& addWeights(VertexDataFormat format) { return setData(DT_BONEWEIGHTS, format); }
    VertexFormat& addBoneIndices(VertexDataFormat format) { return setData(DT_BONEINDICES, format); }
    VertexFormat& addNormal(VertexDataFormat format = DF_V3_32) { return setData(DT_NORMAL, format); }
    VertexFormat& addDiffuse(VertexDataFormat format = DF_V4_8) { return setData(DT_DIFFUSE, format); }
    VertexFormat& addSpecular(VertexDataFormat format = DF_V4_8) { return setData(DT_SPECULAR, format); }
    VertexFormat& addTangent(VertexDataFormat format = DF_V3_32) { return setData(DT_TANGENT, format); }
    // Gives the first absent one of DT_TEX0..DT_TEX2 the format; DT_TEX3 when
    // all three are present.
    VertexFormat& addTextureCoordinate(VertexDataFormat format = DF_V2_32);

    VertexFormat& setData(VertexDataType type, VertexDataFormat format);
    VertexDataFormat getDataFormat(VertexDataType type) const;
    bool hasData(VertexDataType type) const { return getDataFormat(type) != DF_NONE; }
    int textureCoordinates() const;

    // Both 1 by default.
    void setVertexAlignment(int bytes) { m_vertexAlign = static_cast<uint8_t>(bytes); }
    void setElementAlignment(int bytes) { m_elementAlign = static_cast<uint8_t>(bytes); }
    int vertexAlignment() const { return m_vertexAlign; }
    int elementAlignment() const { return m_elementAlign; }

    // Sum over present types of the element size rounded up to the element
    // alignment, rounded up to the vertex alignment.
    int vertexSize() const;
    // Byte offset of a type inside a vertex (-1 when absent).
    int getOffset(VertexDataType type) const;

    // Alignments are not compared.
    bool operator==(const VertexFormat& other) const;
    bool operator!=(const VertexFormat& other) const { return !(*this == other); }

private:
    uint8_t m_codes[6]; // type i in byte i/2: low nibble for even i, high for odd
    uint8_t m_vertexAlign;
    uint8_t m_elementAlign;
};

} // namespace gr
