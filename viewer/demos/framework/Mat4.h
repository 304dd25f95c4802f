// 4 x 4 float matrices, column-major as OpenGL expects (element c * 4 + r is
// row r, column c).
#pragma once

namespace quarvel {

struct Vec3 {
    float x, y, z;
};

struct Mat4 {
    float m[16];

    void setIdentity();
    void setOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);
    // far = -1 gives an infinite far plane (epsilon keeps depth in range).
    void setPerspective(float fovDegrees, float aspect, float nearZ, float farZ, float epsilon);
    void setRotationDegrees(float ax, float ay, float az);
    void setLookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    // a * b
    static Mat4 multiply(const Mat4& a, const Mat4& b);
    static Mat4 identity();
};

// Unit length; a zero vector stays zero.
Vec3 normalize(const Vec3& v);
Vec3 cross(const Vec3& a, const Vec3& b);
float dot(const Vec3& a, const Vec3& b);

} // namespace quarvel
