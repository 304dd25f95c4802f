// Quarvel - OpenCL 4D quaternion Julia set.
//
// QJuliaKernel (output, mu, diffuse, epsilon, size): one work-item per pixel
// of a size x size image. The pixel's ray leaves a camera on the -z axis and
// marches towards the three-dimensional slice w = 0 of the quaternion Julia
// set of mu, stepping by the distance estimate 0.5 |z| log|z| / |z'| until it
// comes closer than epsilon; a hit is lit with the diffuse colour (normal
// from the gradient of |z| after the iterations), a miss shows a dark
// background. Pixels are written as B, G, R, A bytes (one 32-bit word, blue
// lowest) in row order, row 0 at the bottom. The image is square; work-items
// outside it (the global size rounded up to the local size) write nothing.
// Written for the OpenCL 1.0 kernel language: points, directions and colours
// are float4 with w = 0.

#define ITERATIONS 10
#define ESCAPE_SQ 4.0f
#define BOUNDING_RADIUS_SQ 4.0f
#define MAX_STEPS 100
#define CAMERA_Z -3.0f
#define FOCAL 1.6f
#define NORMAL_DELTA 0.0001f

float4 qmul(float4 a, float4 b)
{
    return (float4)(a.x * b.x - a.y * b.y - a.z * b.z - a.w * b.w,
                    a.x * b.y + a.y * b.x + a.z * b.w - a.w * b.z,
                    a.x * b.z - a.y * b.w + a.z * b.x + a.w * b.y,
                    a.x * b.w + a.y * b.z - a.z * b.y + a.w * b.x);
}

float4 qsqr(float4 a)
{
    return (float4)(a.x * a.x - a.y * a.y - a.z * a.z - a.w * a.w, 2.0f * a.x * a.y, 2.0f * a.x * a.z,
                    2.0f * a.x * a.w);
}

float distanceEstimate(float4 p, float4 mu)
{
    float4 z = p;
    float4 zp = (float4)(1.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < ITERATIONS; ++i) {
        zp = 2.0f * qmul(z, zp);
        z = qsqr(z) + mu;
        if (dot(z, z) > ESCAPE_SQ)
            break;
    }
    float nz = length(z);
    return 0.5f * nz * log(nz) / length(zp);
}

float4 normalAt(float4 p, float4 mu)
{
    float4 q = p;
    float4 xm = q - (float4)(NORMAL_DELTA, 0.0f, 0.0f, 0.0f), xp = q + (float4)(NORMAL_DELTA, 0.0f, 0.0f, 0.0f);
    float4 ym = q - (float4)(0.0f, NORMAL_DELTA, 0.0f, 0.0f), yp = q + (float4)(0.0f, NORMAL_DELTA, 0.0f, 0.0f);
    float4 zm = q - (float4)(0.0f, 0.0f, NORMAL_DELTA, 0.0f), zp = q + (float4)(0.0f, 0.0f, NORMAL_DELTA, 0.0f);
    for (int i = 0; i < ITERATIONS; ++i) {
        xm = qsqr(xm) + mu;
        xp = qsqr(xp) + mu;
        ym = qsqr(ym) + mu;
        yp = qsqr(yp) + mu;
        zm = qsqr(zm) + mu;
        zp = qsqr(zp) + mu;
    }
    float4 n = (float4)(length(xp) - length(xm), length(yp) - length(ym), length(zp) - length(zm), 0.0f);
    float len = length(n);
    return len > 0.0f ? n / len : (float4)(0.0f, 0.0f, -1.0f, 0.0f);
}

uint packPixel(float4 rgb)
{
    rgb = clamp(rgb, 0.0f, 1.0f) * 255.0f;
    return (uint)rgb.z | ((uint)rgb.y << 8) | ((uint)rgb.x << 16) | (0xFFu << 24);
}

__kernel void QJuliaKernel(__global uint* result, const float4 mu, const float4 diffuse, const float epsilon,
                           const uint size)
{
    uint x = get_global_id(0);
    uint y = get_global_id(1);
    if (x >= size || y >= size)
        return;
    float u = ((float)x + 0.5f) / (float)size * 2.0f - 1.0f;
    float v = ((float)y + 0.5f) / (float)size * 2.0f - 1.0f;

    float4 ro = (float4)(0.0f, 0.0f, CAMERA_Z, 0.0f);
    float4 rd = normalize((float4)(u, v, FOCAL, 0.0f));
    float4 rgb = (float4)(0.02f, 0.02f, 0.06f + 0.1f * (v + 1.0f), 0.0f);

    // enter the bounding sphere
    float b = dot(ro, rd);
    float c = dot(ro, ro) - BOUNDING_RADIUS_SQ;
    float disc = b * b - c;
    if (disc > 0.0f) {
        float t = -b - sqrt(disc);
        float4 p = ro + rd * fmax(t, 0.0f);
        int hit = 0;
        for (int step = 0; step < MAX_STEPS; ++step) {
            float d = distanceEstimate(p, mu);
            if (d < epsilon) {
                hit = 1;
                break;
            }
            p += rd * d;
            if (dot(p, p) > BOUNDING_RADIUS_SQ + 0.01f)
                break;
        }
        if (hit) {
            float4 n = normalAt(p, mu);
            float4 l = normalize((float4)(-1.0f, 1.5f, -2.0f, 0.0f));
            float lambert = fmax(dot(n, l), 0.0f);
            float4 h = normalize(l - rd);
            float specular = pow(fmax(dot(n, h), 0.0f), 24.0f);
            rgb = (float4)(diffuse.x, diffuse.y, diffuse.z, 0.0f) * (0.12f + 0.88f * lambert) +
                  (float4)(0.6f, 0.6f, 0.6f, 0.0f) * specular;
        }
    }
    result[y * size + x] = packPixel(rgb);
}
