/*
 * Raises a flat grid in its vertex shader by the brightness of a picture sampled per vertex, and
 * colours it with the same picture. vtfSetup checks the requirements and loads the program, then
 * makes a float displacement texture and a byte colour texture from one embedded JPEG. It binds
 * both textures to one material on a spinning plane mesh. vtfFrame feeds elapsed seconds to the
 * shader's time uniform before drawing, and vtfRelease frees the program and both textures.
 */
#include "VtfDemo.h"

#include <cstdio>

#include "Gl2DemoCommon.h"
#include "Gl2DemoFacts.h"
#include "demos/gl2/DemoPictures.h"

using namespace Kalidor_nsp;

namespace quarvel {

namespace {

// Height is brightness (0.30 R + 0.59 G + 0.11 B) times 120, so a white texel lifts a vertex by
// 120. Texels brighter than 0.3 also ripple over time. The ripple is weighted by 1.414 minus the
// vertex's distance from the centre measured in 200-unit steps: about 1.414 at (0, 0) and about 0
// at (200, 200). texture2DLod at level 0 is used because the vertex stage cannot pick a mip level
// itself.
const char kVtfVertexShader[] =
    "uniform float time;\n"
    "uniform sampler2D displacementMap;\n"
    "void main()\n"
    "{\n"
    "    gl_TexCoord[0] = vec4(gl_MultiTexCoord0.xy, 0.0, 1.0);\n"
    "    vec4 d = texture2DLod(displacementMap, gl_TexCoord[0].xy, 0.0);\n"
    "    float df = 0.30 * d.r + 0.59 * d.g + 0.11 * d.b;\n"
    "    float ripple = 0.0;\n"
    "    if (df > 0.3)\n"
    "        ripple = (1.414 - length(vec2(gl_Vertex.x / 200.0, gl_Vertex.z / 200.0))) * df * 10.0 * cos(2.0 * time) * sin(8.0 * time);\n"
    "    vec4 v = gl_Vertex;\n"
    "    v.y = df * 120.0 + ripple + v.y;\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * v;\n"
    "}\n";

const char kVtfPixelShader[] =
    "uniform sampler2D colorMap;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = vec4(texture2D(colorMap, gl_TexCoord[0].xy).rgb, 1.0);\n"
    "}\n";

struct VtfData : Gl2DemoObjects {
    kdGPUShader* shader = nullptr;
    kdTexture* displacementMap = nullptr;
    kdTexture* colorMap = nullptr;
    int triangleCount = 0;
};

kdTexture* pictureTexture(const char* name, int pixelFormat)
{
    kdTextureMgr* tm = kdTextureMgr::getInstance();
    if (!tm)
        return nullptr;
    // Destroying any texture already held under this name lets the name be created again.
    tm->destroyTexture(tm->getTextureByName(name));  // a previous run's
    // Both maps are decoded from the same embedded picture; only the requested pixel format
    // differs.
    return tm->createTexture2DFromMemory(name, demo_pictures::kVtfMapJpeg, demo_pictures::kVtfMapJpegSize, pixelFormat);
}

bool vtfSetup(DemoSlot& slot, Gl2DemoObjects& base, Gl2Error& err)
{
    VtfData& d = static_cast<VtfData&>(base);
    Gl2EngineFacts facts;
    if (const char* refusal = vtfSetupRefusal(facts))
        return err.set("%s", refusal);
    if (!gl2OpenScene(slot, d, err, 0, 0, 0))
        return false;
    if (!gl2LoadShader("VTFShader", "", kVtfVertexShader, sizeof kVtfVertexShader, kVtfPixelShader,
                       sizeof kVtfPixelShader, d.shader, err))
        return false;
    if (d.shader && d.shader->bind()) {
        d.shader->setUniform1i("displacementMap", 0);
        d.shader->setUniform1i("colorMap", 1);
        d.shader->unbind();
    }
    if (!gl2SetUpCamera(slot, d, err, {50, 50, 1, {0, 250, 350}, {0, 0, 0}}))
        return false;

    // Both maps from the one picture held in the program.
    d.displacementMap = pictureTexture("vtf_displacement_map", KD_PIXEL_FORMAT_RGBA_FLOAT);
    if (d.displacementMap) {
        // The displacement map uses mirrored repeat, nearest filtering and a 32-bit float internal
        // format. The colour map below repeats with linear filtering.
        d.displacementMap->setAddressingMode(KD_TEXCOORD_S, KD_ADDRESS_MIRRORED_REPEAT);
        d.displacementMap->setAddressingMode(KD_TEXCOORD_T, KD_ADDRESS_MIRRORED_REPEAT);
        d.displacementMap->setFilteringMode(KD_FILTER_NEAREST);
        d.displacementMap->getTextureData()->setInternalFloatPixelFormat(KD_INTERNAL_RGBA32F);
        d.displacementMap->bind();
    }
    d.colorMap = pictureTexture("vtf_color_map", KD_PIXEL_FORMAT_RGBA_UBYTE);
    if (d.colorMap) {
        d.colorMap->setAddressingMode(KD_TEXCOORD_S, KD_ADDRESS_REPEAT);
        d.colorMap->setAddressingMode(KD_TEXCOORD_T, KD_ADDRESS_REPEAT);
        d.colorMap->setFilteringMode(KD_FILTER_LINEAR);
        d.colorMap->bind();
    }

    // The addTexture order, displacement then colour, lines up with the sampler units set above (0
    // and 1).
    kdMaterial* m = gl2MaterialNamed("vtf_mesh_mat");
    if (m) {
        gl2SetSurface(m, false, true, true);
        m->setRendererState(KD_STATE_BLENDING, false);
        m->setBlendingFactors(KD_BLEND_SRC_ALPHA, KD_BLEND_ONE_MINUS_SRC_ALPHA);
        m->addTexture(d.displacementMap);
        m->addTexture(d.colorMap);
        m->setGPUShader(d.shader, KD_SHADER_TYPE_MAIN);
    }

    char name[64];
    snprintf(name, sizeof name, "VTF_Mesh_%d", slot.demoId);
    kdSceneMgr* sm = kdSceneMgr::getInstance();
    if (kdMesh* p = sm ? sm->createMesh(name) : nullptr) {
        d.scene->addObject(p);
        p->createPlane(400, 400, 500, 500);
        // The face count is read right after the plane is built and is shown in the frame caption.
        d.triangleCount = p->getNumFaces();
        p->setMaterialForAllFaces(m);
        p->setMeshDataOption(KD_MESHDATA_VERTEX_BUFFERS, true);
        p->getTripod()->setPosition(0, 0, 0);
        p->setVertexColor(1, 1, 1, 1);
        p->setOption(KD_OBJECT_LIGHTING, true);
        p->setOption(KD_OBJECT_AUTO_SPIN, true);
        p->getTripod()->setAutoSpinAngles(0, 10, 0);
    }

    gl2AddLogoFontCaption(slot, d);
    return true;
}

void vtfFrame(DemoSlot& slot, Gl2DemoObjects& base, float dt)
{
    VtfData& d = static_cast<VtfData&>(base);
    static const float kClear[4] = {0, 0, 0, 0};
    if (!gl2BeginFrame(d, kClear))
        return;
    gl2FirstFrame(d, true);
    // time is set every frame, in seconds from elapsedMs, with the program bound for the call;
    // 1500 ms gives 1.5.
    if (d.shader && d.shader->bind()) {
        d.shader->setUniform1f("time", static_cast<float>(slot.stats.elapsedMs) * 0.001f);
        d.shader->unbind();
    }
    d.scene->drawAll(dt);
    char line[64];
    snprintf(line, sizeof line, "Triangles=%d", d.triangleCount);
    gl2EndFrame(slot, d, {0.4f, 0.8f, 0.2f, line});
}

void vtfRelease(DemoSlot&, Gl2DemoObjects& base)
{
    VtfData& d = static_cast<VtfData&>(base);
    gl2DestroyShader(d.shader);
    gl2DestroyTexture(d.displacementMap);
    gl2DestroyTexture(d.colorMap);
}

// The before-lock entry is nullptr: this demo has no per-frame update outside the frame itself.
const Gl2DemoDesc kVtfDemo = {"GL_VertexTextureFetch", gl2NewData<VtfData>, gl2DeleteData<VtfData>, vtfSetup, nullptr,
                              vtfFrame,                vtfRelease};

}  // namespace

const char* vtfSetupRefusal(const DemoRequirementFacts& facts)
{
    if (!facts.hasCapability(25))
        return "VTF demo requires the support of OpenGL 2.0.";
    // Vertex texture fetch needs at least one vertex texture unit; with none, the run is refused
    // after the capability 25 check.
    if (facts.maxVertexTextureImageUnits() < 1)
        return "This demo requires at least one vertex texture unit.\n\rOpenGL Texture Fetch requires a GeForce 6 (and "
               "higher) or a S3 Graphics Chrome 400 Series.";
    return nullptr;
}

void vtfDemoThread(DemoSlot& slot)
{
    runGl2Demo(slot, kVtfDemo);
}

} // namespace quarvel
