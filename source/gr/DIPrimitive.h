// The renderer-independent part of every primitive: vertex and index arrays in
// system memory, format conversion, draw ranges and triangle sorting.
#pragma once

#include "gr/Primitive.h"
#include "lang/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gr {

// The vertex arrays and the 16-bit indices live in the single owned byte block m_block, sized by
// blockSize. m_arrays and m_indices point into it, so every pointer handed out by
// getVertexDataPointer or getIndexDataPointer is good only while that block is kept.
class DIPrimitive : public Primitive {
public:
    // The primitive type is set only here; no member changes it later.
    DIPrimitive(PrimitiveType type);
    ~DIPrimitive() override;

    void setShader(Shader* shader) override;
    // Returns the raw pointer of the held reference without adding one of its own.
    Shader* shader() const override { return m_shader.get(); }

    void setVertexPositions(int first, const float* data, int count) override;
    void setParamA(const float value[4]) override;
    void setVertexTransformedPositions(int first, const float* data, int count) override;
    void setVertexNormals(int first, const float* data, int count) override;
    void setVertexDiffuse(int first, const float* data, int count) override;
    void setVertexSpecular(int first, const float* data, int count) override;
    void setVertexTangents(int first, const float* data, int count) override;
    void setVertexWeights(int first, const float* data, int count) override;
    void setVertexBoneIndices(int first, const float* data, int count) override;
    void setVertexTextureCoordinates(int first, int set, const float* data, int count) override;
    void setParamB(const float value[4]) override;
    void setVertexData(VertexDataType type, int first, const void* data, VertexDataFormat format, int count) override;
    void setIndices(int first, const void* src, int elementSize, int count) override;
    void setIndices(int first, const int32_t* src, int count) override;
    void updateUsedBones() override;
    void setUsedBones(const uint8_t* bones, int count) override;
    void* getVertexDataPointer(VertexDataType type, int* stride) override;
    uint16_t* getIndexDataPointer(int* stride) override;
    // Vertex range bounds are stored as given, with no clamp against maxVertices.
    void setVertexRangeBegin(int index) override { m_vertexBegin = index; }
    void setVertexRangeEnd(int index) override { m_vertexEnd = index; }
    // The cast keeps 16 bits, so values above 65535 wrap: 70000 is stored as 4464. The end bound
    // behaves the same way.
    void setIndexRangeBegin(int index) override { m_indexBegin = static_cast<uint16_t>(index); }
    void setIndexRangeEnd(int index) override { m_indexEnd = static_cast<uint16_t>(index); }
    void setBounds(const float boxMin[3], const float boxMax[3], float radius) override;
    int vertexRangeBegin() const override { return m_vertexBegin; }
    int vertexRangeEnd() const override { return m_vertexEnd; }
    int indexRangeBegin() const override { return m_indexBegin; }
    int indexRangeEnd() const override { return m_indexEnd; }
    // Null until a bone list is stored, since m_usedBones starts empty.
    const uint8_t* usedBones() const override { return m_usedBones.get(); }
    PrimitiveType type() const override { return m_type; }
    int usedBoneCount() const override { return m_usedBoneCount; }
    int maxVertices() const override { return m_maxVertices; }
    int maxIndices() const override { return m_maxIndices; }
    // Points at this object's own member, so it is valid only while the primitive lives.
    const VertexFormat* vertexFormat() const override { return &m_format; }
    void getVertexPositions(int first, float* out, int count) const override;
    void getVertexNormals(int first, float* out, int count) const override;
    void getVertexDiffuse(int first, float* out, int count) const override;
    void getVertexSpecular(int first, float* out, int count) const override;
    void getVertexTangents(int first, float* out, int count) const override;
    void getVertexWeights(int first, float* out, int count) const override;
    void getVertexBoneIndices(int first, float* out, int count) const override;
    void getVertexTextureCoordinates(int first, int set, float* out, int count) const override;
    void getVertexData(VertexDataType type, int first, float* out, int count) const override;
    void getIndices(int first, int32_t* out, int count) const override;
    bool paramBIsDefault() const override { return m_paramBDefault; }
    const float* paramB() const override { return m_paramB; }
    const float* paramA() const override { return m_paramA; }
    const float* boundsMin() const override { return m_boundsMin; }
    const float* boundsMax() const override { return m_boundsMax; }
    float boundsRadius() const override { return m_boundsRadius; }
    void allocate(const VertexFormat& format, int vertices, int indices) override;
    void free() override;

    // Reorders the triangles of a PRIM_TRI primitive for the shader's sort
    // mode (no-op for SORT_NONE). Renderers call it from render().
    void sortTriangles();

    // Bytes of the array block of a format and capacities.
    static int64_t blockSize(const VertexFormat& format, int vertices, int indices);
    // Reserved bytes in front of the first array.
    static constexpr int HEADER_BYTES = 64;

private:
    float m_paramA[4] = {1, 0, 0, 0};
    // Starts as scale 1 with offset (0, 0), the identity texture-coordinate transform, and
    // m_paramBDefault starts true to match.
    float m_paramB[4] = {1, 0, 0, 0};
    float m_boundsMin[3] = {0, 0, 0};
    float m_boundsMax[3] = {0, 0, 0};
    float m_boundsRadius = 0;
    std::unique_ptr<uint8_t[]> m_block;
    // One pointer per VertexDataType, all null at start. A null entry means the stored format
    // lacks that type, which is why getVertexDataPointer can return null.
    uint8_t* m_arrays[DT_SIZE] = {};
    // Only values 0 to 65535 fit here; a 32-bit index of 65536 keeps its low 16 bits and becomes
    // 0.
    uint16_t* m_indices = nullptr;
    std::unique_ptr<uint8_t[]> m_usedBones;
    int m_usedBoneCount = 0;
    // Capacities of the current block; clampRange limits element ranges to them.
    int m_maxVertices = 0;
    int m_maxIndices = 0;
    int m_vertexBegin = 0;
    int m_vertexEnd = 0;
    // Stored with the same 16-bit width as the index values, so the index range cannot reach past
    // 65535.
    uint16_t m_indexBegin = 0;
    uint16_t m_indexEnd = 0;
    VertexFormat m_format;
    bool m_paramBDefault = true;
    PrimitiveType m_type;
    // A counted reference, so the shader stays alive while this primitive holds it.
    lang::Ptr<Shader> m_shader;

    // Byte step between consecutive elements of one vertex data type in its array.
    int stride(VertexDataType type) const;
    // Clamps [first, first + count) to the capacity; false when nothing is left.
    bool clampRange(int& first, int& count) const;
    void vertexPosition(int vertex, float out[3]) const;

    // Steps of sortTriangles.
    void boundsCentre(float out[3]) const;
    void skinnedPosition(int vertex, float inOut[3]) const;
    // Squared distance of each triangle's centre from ref; skinned centres
    // are placed by the bones, camera-sorted ones by the world transform.
    std::vector<float> triangleKeys(int begin, int triangles, const float ref[3], bool camera, bool skinned) const;
    void reorderTriangles(const std::vector<int>& order, int begin);
};

} // namespace gr
