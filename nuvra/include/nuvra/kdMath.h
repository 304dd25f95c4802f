// Vectors, 4x4 matrices (column-major, as OpenGL takes them) and quaternions.
// Angles are in degrees unless a name says radians.
#pragma once

namespace Kalidor_nsp {

struct kdVec3 {
    float x = 0, y = 0, z = 0;
    kdVec3() = default;
    kdVec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    kdVec3 operator+(const kdVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    kdVec3 operator-(const kdVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    kdVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    kdVec3 operator-() const { return {-x, -y, -z}; }
    float dot(const kdVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    kdVec3 cross(const kdVec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const;
    // Unit vector of the same direction; the zero vector stays zero.
    kdVec3 normalized() const;
};

struct kdVec4 {
    float x = 0, y = 0, z = 0, w = 0;
    kdVec4() = default;
    kdVec4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    const float* ptr() const { return &x; }
};

// Column-major: m[c * 4 + r] is column c, row r; the translation is m[12..14].
struct kdMat4 {
    float m[16];
    kdMat4() { setIdentity(); }
    void setIdentity();
    float& at(int col, int row) { return m[col * 4 + row]; }
    float at(int col, int row) const { return m[col * 4 + row]; }
    kdMat4 operator*(const kdMat4& o) const;
    kdVec4 operator*(const kdVec4& v) const;
    kdVec3 transformPoint(const kdVec3& p) const;   // w = 1
    kdVec3 transformVector(const kdVec3& v) const;  // w = 0
    kdMat4 transposed() const;
    // General inverse; a singular matrix gives identity and false.
    bool inverse(kdMat4& out) const;

    static kdMat4 translation(float x, float y, float z);
    static kdMat4 scale(float x, float y, float z);
    static kdMat4 rotationX(float degrees);
    static kdMat4 rotationY(float degrees);
    static kdMat4 rotationZ(float degrees);
    // Rotations about x, then y, then z (R = Rz * Ry * Rx).
    static kdMat4 rotationXYZ(float xDeg, float yDeg, float zDeg);
    // Right-handed projection looking down -z; fovY in degrees.
    static kdMat4 perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static kdMat4 ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // View matrix of an eye at position looking at target.
    static kdMat4 lookAt(const kdVec3& eye, const kdVec3& target, const kdVec3& up);
};

class kdQuaternion {
public:
    float x = 0, y = 0, z = 0, w = 1;
    kdQuaternion() = default;
    kdQuaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    // Rotation of xDeg about x, then yDeg about y, then zDeg about z: the
    // same rotation as kdMat4::rotationXYZ. Reads angles[0..2].
    static kdQuaternion EulerAnglesToQuaternion(const float* anglesDeg);
    static kdQuaternion fromAxisAngle(const kdVec3& axis, float degrees);
    kdQuaternion operator*(const kdQuaternion& o) const;
    kdMat4 toMatrix() const;
    float length() const;
};

const float kdPi = 3.14159265358979f;
inline float kdDegToRad(float d) { return d * (kdPi / 180.0f); }

} // namespace Kalidor_nsp
