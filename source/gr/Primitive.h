// Vertex and index arrays of one primitive type, drawn with one shader.
#pragma once

#include "gr/ContextObject.h"
#include "gr/RenderTypes.h"
#include "formats/VertexFormat.h"

namespace gr {

class Shader;

class Primitive : public ContextObject {
public:
    // Holds a reference to the shader.
    virtual void setShader(Shader* shader) = 0;
    // Vertex setters take count elements of "V4_32" data from element first on.
    virtual void setVertexPositions(int first, const float* data, int count) = 0;
    virtual void setParamA(const float value[4]) = 0;
    virtual void setVertexTransformedPositions(int first, const float* data, int count) = 0;
    virtual void setVertexNormals(int first, const float* data, int count) = 0;
    virtual void setVertexDiffuse(int first, const float* data, int count) = 0;
    virtual void setVertexSpecular(int first, const float* data, int count) = 0;
    virtual void setVertexTangents(int first, const float* data, int count) = 0;
    virtual void setVertexWeights(int first, const float* data, int count) = 0;
    virtual void setVertexBoneIndices(int first, const float* data, int count) = 0;
    virtual void setVertexTextureCoordinates(int first, int set, const float* data, int count) = 0;
    // Texture-coordinate transform: scale b0, offset (b1, b2).
    virtual void setParamB(const float value[4]) = 0;
    // Converts count elements of data in format into the stored format.
    virtual void setVertexData(VertexDataType type, int first, const void* data, VertexDataFormat format,
                               int count) = 0;
    // elementSize 1, 2 or 4; only the low 16 bits of each value are kept.
    virtual void setIndices(int first, const void* src, int elementSize, int count) = 0;
    virtual void setIndices(int first, const int32_t* src, int count) = 0;
    virtual void updateUsedBones() = 0;
    virtual void setUsedBones(const uint8_t* bones, int count) = 0;
    // Draws the current ranges with the shader's current pass.
    virtual void render() = 0;
    // Null when the type is absent.
    virtual void* getVertexDataPointer(VertexDataType type, int* stride) = 0;
    virtual uint16_t* getIndexDataPointer(int* stride) = 0;
    virtual void setVertexRangeBegin(int index) = 0;
    virtual void setVertexRangeEnd(int index) = 0;
    virtual void setIndexRangeBegin(int index) = 0;
    virtual void setIndexRangeEnd(int index) = 0;
    virtual void setBounds(const float boxMin[3], const float boxMax[3], float radius) = 0;
    virtual int vertexRangeBegin() const = 0;
    virtual int vertexRangeEnd() const = 0;
    virtual int indexRangeBegin() const = 0;
    virtual int indexRangeEnd() const = 0;
    virtual const uint8_t* usedBones() const = 0;
    virtual PrimitiveType type() const = 0;
    virtual int usedBoneCount() const = 0;
    virtual Shader* shader() const = 0;
    virtual int maxVertices() const = 0;
    virtual int maxIndices() const = 0;
    virtual const VertexFormat* vertexFormat() const = 0;
    // Getters write four floats per element (absent components 0).
    virtual void getVertexPositions(int first, float* out, int count) const = 0;
    virtual void getVertexNormals(int first, float* out, int count) const = 0;
    virtual void getVertexDiffuse(int first, float* out, int count) const = 0;
    virtual void getVertexSpecular(int first, float* out, int count) const = 0;
    virtual void getVertexTangents(int first, float* out, int count) const = 0;
    virtual void getVertexWeights(int first, float* out, int count) const = 0;
    virtual void getVertexBoneIndices(int first, float* out, int count) const = 0;
    virtual void getVertexTextureCoordinates(int first, int set, float* out, int count) const = 0;
    virtual void getVertexData(VertexDataType type, int first, float* out, int count) const = 0;
    virtual void getIndices(int first, int32_t* out, int count) const = 0;
    virtual bool paramBIsDefault() const = 0;
    virtual const float* paramB() const = 0;
    virtual const float* paramA() const = 0;
    virtual const float* boundsMin() const = 0;
    virtual const float* boundsMax() const = 0;
    virtual float boundsRadius() const = 0;
    virtual void allocate(const VertexFormat& format, int vertices, int indices) = 0;
    virtual void free() = 0;
};

} // namespace gr
