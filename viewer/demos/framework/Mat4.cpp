/*
 * Builds view and projection matrices and vector helpers for the demos. Every set function clears
 * all 16 elements first, so nothing from earlier content survives.
 */
#include "Mat4.h"

#include <cmath>
#include <cstring>

namespace quarvel {

Vec3 normalize(const Vec3& v)
{
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void Mat4::setIdentity()
{
    // Example: diagonal indices 0, 5, 10 and 15 are the same in row- and column-major order.
    memset(m, 0, sizeof m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

Mat4 Mat4::identity()
{
    Mat4 r;
    r.setIdentity();
    return r;
}

void Mat4::setOrtho(float l, float r, float b, float t, float n, float f)
{
    memset(m, 0, sizeof m);
    m[0] = 2.0f / (r - l);
    m[5] = 2.0f / (t - b);
    m[10] = -2.0f / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1.0f;
}

void Mat4::setPerspective(float fov, float aspect, float n, float f, float epsilon)
{
    memset(m, 0, sizeof m);
    // 0.008726646 is pi/360, so this is the cotangent of half the field of view in radians.
    float c = 1.0f / std::tan(fov * 0.008726646f);
    m[0] = c / aspect;
    m[5] = c;
    m[11] = -1.0f;
    // -1 is the marker for an infinite far plane. In that case the finite terms are replaced by
    // their limits as f grows, -1 and -2n, offset by epsilon. Example: n 1, epsilon 0 gives m[10]
    // -1 and m[14] -2.
    if (f != -1.0f) {
        m[10] = -(f + n) / (f - n);
        m[14] = -2.0f * f * n / (f - n);
    } else {
        m[10] = epsilon - 1.0f;
        m[14] = n * (epsilon - 2.0f);
    }
}

void Mat4::setRotationDegrees(float a, float b, float c)
{
    // pi/180, degrees to radians.
    const float k = 0.017453292f;
    float sa = std::sin(a * k), ca = std::cos(a * k);
    float sb = std::sin(b * k), cb = std::cos(b * k);
    float sc = std::sin(c * k), cc = std::cos(c * k);
    // Only the upper 3 x 3 block and m[15] are written, so there is no translation. With all
    // angles 0 the result is the identity.
    memset(m, 0, sizeof m);
    m[0] = cb * cc + sa * sb * sc;
    m[1] = cb * sc - sa * sb * cc;
    m[2] = ca * sb;
    m[4] = -ca * sc;
    m[5] = ca * cc;
    m[6] = sa;
    m[8] = sa * cb * sc - sb * cc;
    m[9] = -sb * sc - sa * cb * cc;
    m[10] = ca * cb;
    m[15] = 1.0f;
}

void Mat4::setLookAt(const Vec3& eye, const Vec3& target, const Vec3& up)
{
    // z points from target to eye, and x, y and z form the rows of the rotation. If up is parallel
    // to z, normalize leaves x at zero and the basis collapses.
    Vec3 z = normalize({eye.x - target.x, eye.y - target.y, eye.z - target.z});
    Vec3 x = normalize(cross(up, z));
    Vec3 y = cross(z, x);
    memset(m, 0, sizeof m);
    m[0] = x.x;
    m[4] = x.y;
    m[8] = x.z;
    m[1] = y.x;
    m[5] = y.y;
    m[9] = y.z;
    m[2] = z.x;
    m[6] = z.y;
    m[10] = z.z;
    // Example: eye (0,0,5), target origin, up (0,1,0) gives the identity axes and m[14] -5.
    m[12] = -dot(x, eye);
    m[13] = -dot(y, eye);
    m[14] = -dot(z, eye);
    m[15] = 1.0f;
}

Mat4 Mat4::multiply(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    // Element (row, c) is the sum over k of a(row, k) times b(k, c). All 16 outputs are written,
    // so r needs no clearing.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

} // namespace quarvel
