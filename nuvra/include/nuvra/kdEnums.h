// Every number a program passes to the library, with its meaning. The names
// are what programs should write; the numbers are stable.
#pragma once

namespace Kalidor_nsp {

// Renderer and material states (kdRenderer::setState, kdShader/kdMaterial
// setRendererState). A material's states are applied when it is applied.
enum kdRendererState {
    KD_STATE_VSYNC = 1,            // present waits for the vertical blank
    KD_STATE_LIGHTING = 2,         // fixed-function lighting
    KD_STATE_TWO_SIDED_LIGHTING = 3,
    KD_STATE_SEPARATE_SPECULAR = 4,  // specular added after texturing
    KD_STATE_TEXTURING = 8,        // the material's textures are bound and sampled
    KD_STATE_FACE_CULLING = 17,    // faces of the culling mode are not drawn
    KD_STATE_DEPTH_TEST = 18,      // fragments compared with the comparison mode
    KD_STATE_DEPTH_WRITE = 19,     // fragments write their depth
    KD_STATE_BLENDING = 21,        // colour blended with the blending factors
    KD_STATE_COLOR_WRITE = 25,     // colour channels written
    KD_STATE_ALPHA_TEST = 38,      // fragments of alpha 0 discarded
    KD_STATE_COUNT = 40
};

// Depth comparison modes (kdRenderer::setDepthComparisonMode).
enum kdComparisonMode {
    KD_COMPARE_NEVER = 0,
    KD_COMPARE_ALWAYS = 1,
    KD_COMPARE_LESS = 2,
    KD_COMPARE_GREATER = 3,
    KD_COMPARE_EQUAL = 4,
    KD_COMPARE_LESS_EQUAL = 5,
    KD_COMPARE_GREATER_EQUAL = 6,
    KD_COMPARE_NOT_EQUAL = 7
};

// Blending factors (source, destination).
enum kdBlendFactor {
    KD_BLEND_ZERO = 0,
    KD_BLEND_ONE = 1,
    KD_BLEND_SRC_ALPHA = 2,
    KD_BLEND_DST_ALPHA = 3,
    KD_BLEND_ONE_MINUS_DST_ALPHA = 4,
    KD_BLEND_ONE_MINUS_SRC_ALPHA = 5,
    KD_BLEND_DST_COLOR = 6,
    KD_BLEND_ONE_MINUS_DST_COLOR = 7,
    KD_BLEND_SRC_COLOR = 8,
    KD_BLEND_ONE_MINUS_SRC_COLOR = 9
};

// Polygon modes and the faces they apply to.
enum kdPolygonMode { KD_POLYGON_POINT = 0, KD_POLYGON_LINE = 1, KD_POLYGON_FILL = 2 };
enum kdFaceType { KD_FACE_FRONT = 0, KD_FACE_BACK = 1, KD_FACE_FRONT_AND_BACK = 2 };
// Which faces culling removes (with KD_STATE_FACE_CULLING on).
enum kdCullingMode { KD_CULL_BACK = 0, KD_CULL_FRONT = 1 };
enum kdShadingMode { KD_SHADING_FLAT = 0, KD_SHADING_SMOOTH = 1 };

// Client texel layouts of kdTextureData and of textures.
enum kdPixelFormat {
    KD_PIXEL_FORMAT_RGB_UBYTE = 1,
    KD_PIXEL_FORMAT_RGBA_UBYTE = 2,   // 8 bits per component (pictures)
    KD_PIXEL_FORMAT_RGBA_FLOAT = 3,   // one float per component
    KD_PIXEL_FORMAT_RGBA_HALF = 4     // 16-bit float per component (targets)
};

// GPU-side storage of a texture or colour target.
enum kdInternalFormat {
    KD_INTERNAL_RGBA8 = 0,
    KD_INTERNAL_RGBA32F = 1,
    KD_INTERNAL_RGB32F = 2,
    KD_INTERNAL_LUMINANCE32F = 3,
    KD_INTERNAL_RGB16F = 4,
    KD_INTERNAL_RGBA16F = 5
};

// Depth formats of render targets.
enum kdDepthFormat { KD_DEPTH_NONE = 0, KD_DEPTH_16 = 1, KD_DEPTH_24 = 2, KD_DEPTH_32 = 3 };

// Texture addressing (wrap) modes, per coordinate.
enum kdAddressingMode {
    KD_ADDRESS_CLAMP = 0,
    KD_ADDRESS_REPEAT = 1,
    KD_ADDRESS_CLAMP_TO_EDGE = 2,
    KD_ADDRESS_MIRRORED_REPEAT = 3
};
enum kdTexCoord { KD_TEXCOORD_S = 0, KD_TEXCOORD_T = 1, KD_TEXCOORD_R = 2 };

// Texture filtering.
enum kdFilteringMode {
    KD_FILTER_NEAREST = 0,
    KD_FILTER_LINEAR = 1,
    KD_FILTER_TRILINEAR = 2   // linear between mipmap levels (mipmaps built)
};

// Texture-data states (kdTextureData::setState).
enum kdTextureDataState {
    KD_TEXDATA_MIPMAPS = 8    // mipmaps are built when the texels are uploaded
};

// How a texture combines with the lit colour in fixed-function drawing.
enum kdTextureFunction { KD_TEXFUNC_MODULATE = 0, KD_TEXFUNC_REPLACE = 1, KD_TEXFUNC_ADD = 2, KD_TEXFUNC_DECAL = 3 };

// Cube-map faces (also the skybox faces).
enum kdCubeFace {
    KD_CUBE_POSITIVE_X = 0,  // right
    KD_CUBE_NEGATIVE_X = 1,  // left
    KD_CUBE_POSITIVE_Y = 2,  // top
    KD_CUBE_NEGATIVE_Y = 3,  // bottom
    KD_CUBE_POSITIVE_Z = 4,  // front
    KD_CUBE_NEGATIVE_Z = 5   // back
};

// Object options (kdObject::setOption).
enum kdObjectOption {
    KD_OBJECT_LIGHTING = 5,          // lit by the scene's lights when drawn (a light: its marker is drawn)
    KD_OBJECT_SHOW_BOUNDS = 9,       // its bounding box is drawn in lines
    KD_OBJECT_CAST_SHADOW = 17,
    KD_OBJECT_RECEIVE_SHADOW = 18,
    KD_OBJECT_IN_SCENE_BOUNDS = 19,  // counts in the scene's bounding volume
    KD_OBJECT_AUTO_SPIN = 22,        // the tripod's auto-spin angles turn it on update
    KD_CAMERA_APPLY_VIEWPORT = 29,   // a camera's apply() sets its viewport
    KD_CAMERA_APPLY_PROJECTION = 30, // ... loads its projection matrix
    KD_CAMERA_APPLY_VIEW = 31,       // ... loads its view matrix
    KD_OBJECT_OPTION_COUNT = 32
};

// Scene options (kdScene::setOption).
enum kdSceneOption {
    KD_SCENE_CLEAR_WITH_BACKGROUND = 51   // kdScene::clear() uses the background colour
};

// Mesh-data options (kdMesh::setMeshDataOption).
enum kdMeshDataOption {
    KD_MESHDATA_TEXCOORDS_UNIT0_ONLY = 3,  // texture coordinates go to unit 0 only (off: to every textured unit)
    KD_MESHDATA_VERTEX_BUFFERS = 10        // vertices live in GPU buffers (off: client arrays)
};

// Model loading options (kdSceneMgr::createAndLoadModel), a bit set.
enum kdModelLoadOption {
    KD_LOAD_COMPUTE_NORMALS = 1,
    KD_LOAD_MATERIALS = 2,
    KD_LOAD_VERTEX_BUFFERS = 4,
    KD_LOAD_ALL = 7
};

// GPU shader slots of a material: the scene's render passes pick one.
enum kdShaderType { KD_SHADER_TYPE_MAIN = 0, KD_SHADER_TYPE_AMBIENT = 1 };

// Render passes (kdMaterial::applyToRenderer, kdScene::render).
enum kdRenderPass {
    KD_PASS_FIXED = 0,        // states, colours, textures; no GPU shader
    KD_PASS_MAIN = 1,         // the material's type-0 shader
    KD_PASS_AMBIENT = 2       // the material's type-1 shader
};

// Drawing stages of a scene, in drawing order (kdScene::draw).
enum kdSceneStage {
    KD_STAGE_BACKGROUND = 1,   // background images
    KD_STAGE_ENVIRONMENT = 2,  // skyboxes and grids
    KD_STAGE_OBJECTS = 3       // meshes and models
};

// createRenderWindow: buffering and full-screen arguments.
enum kdBuffering { KD_SINGLE_BUFFER = 1, KD_DOUBLE_BUFFER = 2 };
enum kdWindowMode { KD_WINDOWED = 0, KD_FULLSCREEN = 1 };

// Frame begin/end flags (kdRenderer::frameBegin/frameEnd).
enum kdFrameFlags { KD_FRAME_DEFAULT = 1 };

// Clear flags (kdRenderer::clear): a bit set.
enum kdClearFlags { KD_CLEAR_COLOR = 1, KD_CLEAR_DEPTH = 2, KD_CLEAR_STENCIL = 4, KD_CLEAR_ALL = 7 };

// GPU vendors (kdHardwareCaps::getGPUVendor).
enum kdGpuVendor { KD_VENDOR_UNKNOWN = 0, KD_VENDOR_NVIDIA = 1, KD_VENDOR_AMD = 2, KD_VENDOR_INTEL = 3, KD_VENDOR_S3 = 4, KD_VENDOR_OTHER = 5 };

// Hardware capabilities (kdHardwareCaps::getGPUCap).
enum kdGpuCap {
    KD_CAP_MULTITEXTURE = 5,
    KD_CAP_VERTEX_BUFFERS = 19,
    KD_CAP_FRAMEBUFFER_OBJECTS = 20,
    KD_CAP_POINT_SPRITES = 24,
    KD_CAP_OPENGL_2_0 = 25,
    KD_CAP_INSTANCING = 29,
    KD_CAP_FLOAT_TEXTURES = 30,
    KD_CAP_ANISOTROPY = 31,
    KD_CAP_COUNT = 32
};

// Light creation flags (first number of kdLightMgr::createLightPoint).
enum kdLightFlags { KD_LIGHT_DEFAULT = 0, KD_LIGHT_NO_SPECULAR = 1 };

} // namespace Kalidor_nsp
