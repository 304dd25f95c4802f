/*
 * Vector, 4x4 matrix and quaternion math for the renderer, with angles given in degrees. Matrices
 * are stored column by column: at(c, row) addresses column c, and the translation lies in
 * m[12..14]. Products treat vectors as columns, so in A*B the transform B applies first.
 * rotationXYZ and EulerAnglesToQuaternion therefore both rotate about X, then Y, then Z.
 */
#include "nuvra/kdMath.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Kalidor_nsp {

float kdVec3::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

kdVec3 kdVec3::normalized() const
{
    // Scaled by the largest component first: the squares of a very short or
    // very long vector would underflow or overflow, and its direction come
    // out of other than unit length. No direction (zero, infinite or NaN
    // parts): the zero vector.
    float m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
    if (!(m > 0) || !std::isfinite(m) || std::isnan(x) || std::isnan(y) || std::isnan(z))
        return kdVec3();
    // For (3, 4, 0): m is 4, s is (0.75, 1, 0), l is 1.25, and the result is (0.6, 0.8, 0).
    kdVec3 s(x / m, y / m, z / m);
    float l = s.length();
    return kdVec3(s.x / l, s.y / l, s.z / l);
}

void kdMat4::setIdentity()
{
    // Diagonal entries sit at 0, 5, 10 and 15, the indices where i % 5 is 0.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

kdMat4 kdMat4::operator*(const kdMat4& o) const
{
    kdMat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += at(k, row) * o.at(c, k);
            r.at(c, row) = s;
        }
    return r;
}

kdVec4 kdMat4::operator*(const kdVec4& v) const
{
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = at(0, row) * in[0] + at(1, row) * in[1] + at(2, row) * in[2] + at(3, row) * in[3];
    return {out[0], out[1], out[2], out[3]};
}

kdVec3 kdMat4::transformPoint(const kdVec3& p) const
{
    // w 1 lets the translation column take effect, while transformVector passes w 0 so directions
    // ignore it; no perspective divide is done.
    kdVec4 r = *this * kdVec4(p.x, p.y, p.z, 1);
    return {r.x, r.y, r.z};
}

kdVec3 kdMat4::transformVector(const kdVec3& v) const
{
    kdVec4 r = *this * kdVec4(v.x, v.y, v.z, 0);
    return {r.x, r.y, r.z};
}

kdMat4 kdMat4::transposed() const
{
    kdMat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.at(c, row) = at(row, c);
    return r;
}

bool kdMat4::inverse(kdMat4& out) const
{
    // Gauss-Jordan elimination with partial pivoting on [A | I].
    double a[4][8];
    // Each row of the augmented [A | I] is held in double; after elimination the right half holds
    // the inverse.
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) {
            a[row][c] = at(c, row);
            a[row][c + 4] = (row == c) ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int row = c + 1; row < 4; ++row)
            if (std::fabs(a[row][c]) > std::fabs(a[pivot][c]))
                pivot = row;
        // A pivot below 1e-12 counts as singular: out becomes identity and false is returned, for
        // example for scale(0, 1, 1).
        if (std::fabs(a[pivot][c]) < 1e-12) {
            out.setIdentity();
            return false;
        }
        if (pivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(a[c][k], a[pivot][k]);
        double inv = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] *= inv;
        for (int row = 0; row < 4; ++row) {
            if (row == c)
                continue;
            double f = a[row][c];
            for (int k = 0; k < 8; ++k)
                a[row][k] -= f * a[c][k];
        }
    }
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            out.at(c, row) = static_cast<float>(a[row][c + 4]);
    return true;
}

kdMat4 kdMat4::translation(float x, float y, float z)
{
    kdMat4 r;
    // Translation fills column 3, rows 0..2.
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

kdMat4 kdMat4::scale(float x, float y, float z)
{
    kdMat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

kdMat4 kdMat4::rotationX(float degrees)
{
    float c = std::cos(kdDegToRad(degrees)), s = std::sin(kdDegToRad(degrees));
    kdMat4 r;
    r.at(1, 1) = c;
    // Column 1 becomes c at row 1 and s at row 2, so rotationX(90) takes +y to +z, just as
    // rotationZ(90) takes +x to +y and rotationY(90) takes +x to -z.
    r.at(1, 2) = s;
    r.at(2, 1) = -s;
    r.at(2, 2) = c;
    return r;
}

kdMat4 kdMat4::rotationY(float degrees)
{
    float c = std::cos(kdDegToRad(degrees)), s = std::sin(kdDegToRad(degrees));
    kdMat4 r;
    r.at(0, 0) = c;
    r.at(0, 2) = -s;
    r.at(2, 0) = s;
    r.at(2, 2) = c;
    return r;
}

kdMat4 kdMat4::rotationZ(float degrees)
{
    float c = std::cos(kdDegToRad(degrees)), s = std::sin(kdDegToRad(degrees));
    kdMat4 r;
    r.at(0, 0) = c;
    r.at(0, 1) = s;
    r.at(1, 0) = -s;
    r.at(1, 1) = c;
    return r;
}

kdMat4 kdMat4::rotationXYZ(float xDeg, float yDeg, float zDeg)
{
    return rotationZ(zDeg) * rotationY(yDeg) * rotationX(xDeg);
}

kdMat4 kdMat4::perspective(float fovYDeg, float aspect, float zNear, float zFar)
{
    kdMat4 r;
    // f is the cotangent of half the vertical field of view; 90 degrees gives f 1.
    float f = 1.0f / std::tan(kdDegToRad(fovYDeg) * 0.5f);
    // A zero aspect is treated as 1, so the division below cannot be by zero.
    if (aspect == 0)
        aspect = 1;
    // All 16 entries are cleared, including at(3,3), which must be 0 so that w takes the negated
    // eye-space z.
    std::memset(r.m, 0, sizeof r.m);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
    r.at(2, 3) = -1;
    r.at(3, 2) = 2 * zFar * zNear / (zNear - zFar);
    return r;
}

kdMat4 kdMat4::ortho(float l, float rt, float b, float t, float n, float f)
{
    kdMat4 r;
    // Maps l..rt and b..t to -1..1, and depths n..f in front of the eye to -1..1. With l 0 and rt
    // 800, x 0 goes to -1 and x 800 to 1.
    r.at(0, 0) = 2 / (rt - l);
    r.at(1, 1) = 2 / (t - b);
    r.at(2, 2) = -2 / (f - n);
    r.at(3, 0) = -(rt + l) / (rt - l);
    r.at(3, 1) = -(t + b) / (t - b);
    r.at(3, 2) = -(f + n) / (f - n);
    return r;
}

kdMat4 kdMat4::lookAt(const kdVec3& eye, const kdVec3& target, const kdVec3& up)
{
    // The camera looks down -z in view space. If up is parallel to the view direction, s is the
    // zero vector and so is u.
    kdVec3 f = (target - eye).normalized();
    kdVec3 s = f.cross(up).normalized();
    kdVec3 u = s.cross(f);
    kdMat4 r;
    r.at(0, 0) = s.x; r.at(1, 0) = s.y; r.at(2, 0) = s.z;
    r.at(0, 1) = u.x; r.at(1, 1) = u.y; r.at(2, 1) = u.z;
    r.at(0, 2) = -f.x; r.at(1, 2) = -f.y; r.at(2, 2) = -f.z;
    r.at(3, 0) = -s.dot(eye);
    r.at(3, 1) = -u.dot(eye);
    // The sign is positive because row 2 holds -f.
    r.at(3, 2) = f.dot(eye);
    return r;
}

kdQuaternion kdQuaternion::fromAxisAngle(const kdVec3& axis, float degrees)
{
    kdVec3 a = axis.normalized();
    // Uses the half angle: 180 degrees about z gives (0, 0, 1, 0).
    float h = kdDegToRad(degrees) * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

kdQuaternion kdQuaternion::EulerAnglesToQuaternion(const float* anglesDeg)
{
    kdQuaternion qx = fromAxisAngle({1, 0, 0}, anglesDeg[0]);
    kdQuaternion qy = fromAxisAngle({0, 1, 0}, anglesDeg[1]);
    kdQuaternion qz = fromAxisAngle({0, 0, 1}, anglesDeg[2]);
    // qz*qy*qx rotates about X first, matching rotationXYZ.
    return qz * qy * qx;
}

kdQuaternion kdQuaternion::operator*(const kdQuaternion& o) const
{
    // Hamilton product; in a*b the rotation b applies first.
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

kdMat4 kdQuaternion::toMatrix() const
{
    // Holds only for unit quaternions, which length() can check. For 90 degrees about z, z = w =
    // 0.707 gives at(0,0) 0 and at(0,1) 1, taking +x to +y like rotationZ(90).
    kdMat4 r;
    r.at(0, 0) = 1 - 2 * (y * y + z * z);
    r.at(0, 1) = 2 * (x * y + w * z);
    r.at(0, 2) = 2 * (x * z - w * y);
    r.at(1, 0) = 2 * (x * y - w * z);
    r.at(1, 1) = 1 - 2 * (x * x + z * z);
    r.at(1, 2) = 2 * (y * z + w * x);
    r.at(2, 0) = 2 * (x * z + w * y);
    r.at(2, 1) = 2 * (y * z - w * x);
    r.at(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

float kdQuaternion::length() const
{
    return std::sqrt(x * x + y * y + z * z + w * w);
}

} // namespace Kalidor_nsp
