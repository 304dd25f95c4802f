// Quarvel - OpenCL post-processing: a disc blur that boosts bright pixels
// (a glow). Pixels are 32-bit words read with "red" in the lowest byte; the
// result is written as b << 16 | g << 8 | r. Work-items outside the image
// write nothing. Written for the OpenCL 1.0 kernel language: colours are
// float4 with w = 0, integer coordinates are bounded with min and max.

#define LUMINANCE_FACTOR 0.001307189542f  // 1 / (255 * 3)

uint glowPixel(float4 sum, float count)
{
    float4 c = clamp(sum / count, 0.0f, 255.0f);
    return ((uint)c.z << 16) | ((uint)c.y << 8) | (uint)c.x;
}

float4 glowSample(uint word, float threshold, float highlight)
{
    float4 c = (float4)((float)(word & 0xFF), (float)((word >> 8) & 0xFF), (float)((word >> 16) & 0xFF), 0.0f);
    float lum = (c.x + c.y + c.z) * LUMINANCE_FACTOR;
    return lum > threshold ? c * highlight : c;
}

__kernel void post_fx_kernel_global_mem(__global const uint* input, __global uint* output, int imgw, int imgh,
                                        int tilew, int radius, float threshold, float highlight)
{
    int x = get_global_id(0);
    int y = get_global_id(1);
    if (x >= imgw || y >= imgh)
        return;
    float4 sum = (float4)(0.0f, 0.0f, 0.0f, 0.0f);
    float count = 0.0f;
    int r2 = radius * radius;
    for (int dy = -radius; dy <= radius; ++dy) {
        int sy = min(max(y + dy, 0), imgh - 1);
        __global const uint* row = input + sy * imgw;
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy > r2)
                continue;
            int sx = min(max(x + dx, 0), imgw - 1);
            sum += glowSample(row[sx], threshold, highlight);
            count += 1.0f;
        }
    }
    output[y * imgw + x] = glowPixel(sum, count);
}

// The same result from a tile in local memory: the group copies its pixels
// with a border of radius on every side (rows of tilew words), waits, then
// samples the tile.
__kernel void post_fx_kernel_local_mem(__global const uint* input, __global uint* output, int imgw, int imgh,
                                       int tilew, int radius, float threshold, float highlight,
                                       __local uint* tile)
{
    int lx = get_local_id(0);
    int ly = get_local_id(1);
    int groupW = get_local_size(0);
    int groupH = get_local_size(1);
    int x0 = get_group_id(0) * groupW - radius;
    int y0 = get_group_id(1) * groupH - radius;
    int tileh = groupH + 2 * radius;
    for (int ty = ly; ty < tileh; ty += groupH) {
        int sy = min(max(y0 + ty, 0), imgh - 1);
        for (int tx = lx; tx < tilew; tx += groupW) {
            int sx = min(max(x0 + tx, 0), imgw - 1);
            tile[ty * tilew + tx] = input[sy * imgw + sx];
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);

    int x = get_global_id(0);
    int y = get_global_id(1);
    if (x >= imgw || y >= imgh)
        return;
    float4 sum = (float4)(0.0f, 0.0f, 0.0f, 0.0f);
    float count = 0.0f;
    int r2 = radius * radius;
    for (int dy = -radius; dy <= radius; ++dy) {
        // the clamped image row of y + dy is the tile row ly + radius + dy,
        // except where the clamp moves it: read the image's own clamp
        int ty = min(max(y + dy, 0), imgh - 1) - y0;
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy > r2)
                continue;
            int tx = min(max(x + dx, 0), imgw - 1) - x0;
            sum += glowSample(tile[ty * tilew + tx], threshold, highlight);
            count += 1.0f;
        }
    }
    output[y * imgw + x] = glowPixel(sum, count);
}
