// GL 3.3 core drawing of a frame. Everything opaque is lit in one shader with per-instance model matrix
// and tint; the sky and the water have their own small shaders.

#include "platform/render/gl_device.h"

#include "platform/render/mesh_data.h"
#include "platform/render/texture_cache.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace pw {
namespace {

const char* kLightingGlsl = R"(
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyTop;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCamPos;
// V: the unit vector towards the camera
void lightAt(vec3 n, vec3 V, float highlightAmount, out vec3 mul, out vec3 add) {
    vec3 L = -uLightDir;
    float ndl = dot(n, L);
    float diffuse = max(ndl, 0.0) * 0.75 + (ndl * 0.5 + 0.5) * 0.1;
    mul = mix(uAmbient * 0.6, uAmbient * 0.9 + uSkyTop * 0.06, n.y * 0.5 + 0.5) + uLightColor * diffuse;
    vec3 H = normalize(L + V);
    // a cheap power (x^16 by squaring) instead of pow(): this runs for every vertex of every plank
    float h = max(dot(n, H), 0.0) * step(0.0, ndl);
    float h2 = h * h, h4 = h2 * h2, h8 = h4 * h4;
    float r1 = 1.0 - max(dot(n, V), 0.0);
    add = uLightColor * (h8 * h8 * highlightAmount) + uSkyTop * (r1 * r1 * r1 * 0.12);
}
// The unit vector towards the camera and the distance to it, from one square root.
vec3 towardsCamera(vec3 world, out float dist) {
    vec3 toCam = uCamPos - world;
    float d2 = dot(toCam, toCam), inv = inversesqrt(max(d2, 1e-12));
    dist = d2 * inv;
    return toCam * inv;
}
vec3 fog(vec3 c, float dist) {
    float f = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    return mix(c, uFogColor, f * f * (3.0 - 2.0 * f));
}
)";

// The vertex stage is kept lean: a software rasterizer shades vertices on one thread but pixels on all of
// them, so lighting is worked out per pixel. Each object's model matrix and tint come from a buffer
// texture: a GL instance draws several copies of the mesh (see meshCopiesPerInstance), one object each.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform samplerBuffer uInstances; // per object: the model matrix's top three rows (the bottom one is 0 0 0 1), the tint
uniform int uFirst;               // the batch's first object
uniform int uCopies;              // copies of the mesh in its vertex buffer
uniform int uCopyVertices;        // vertices in one copy
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vTint;
void main() {
    int item = (uFirst + gl_InstanceID * uCopies + gl_VertexID / uCopyVertices) * 4;
    vec4 r0 = texelFetch(uInstances, item), r1 = texelFetch(uInstances, item + 1), r2 = texelFetch(uInstances, item + 2);
    mat4 iModel = mat4(vec4(r0.x, r1.x, r2.x, 0.0), vec4(r0.y, r1.y, r2.y, 0.0),
                       vec4(r0.z, r1.z, r2.z, 0.0), vec4(r0.w, r1.w, r2.w, 1.0));
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // inverse-transpose of a rotation times a scale, without inverting a matrix per vertex
    vec3 s2 = vec3(dot(iModel[0].xyz, iModel[0].xyz), dot(iModel[1].xyz, iModel[1].xyz), dot(iModel[2].xyz, iModel[2].xyz));
    vNormal = mat3(iModel) * (aNormal / max(s2, vec3(1e-8)));
    vUv = aUv;
    vTint = texelFetch(uInstances, item + 3);
    gl_Position = uViewProj * w;
}
)";

// Each material's choices (texture, emission map, lighting, face normals, alpha test) are compiled into a
// program of their own instead of branching on uniforms: a software rasterizer runs both sides of a branch
// for every pixel, so a plain sand box would otherwise pay for two texture samples and the face normal.
const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vTint;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uMainTex;
uniform sampler2D uEmissionMap;
out vec4 oColor;
void main() {
    vec4 base = uColor * vTint;
#ifdef MAIN_TEX
    base *= texture(uMainTex, vUv);
#endif
#ifdef ALPHA_TEST
    if (base.a < 0.004) discard;
#endif
    vec3 c = base.rgb;
    float dist;
    vec3 V = towardsCamera(vWorld, dist);
#ifndef UNLIT
    vec3 mul, add;
#ifdef FLAT_NORMAL // the face's own normal, turned to the camera (only front faces are drawn)
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, V) < 0.0) n = -n;
#else
    vec3 n = normalize(vNormal);
#endif
    lightAt(n, V, 0.12, mul, add);
    c = c * mul + add;
#endif
    vec3 e = uEmission;
#ifdef EMISSION_MAP
    e *= texture(uEmissionMap, vUv).rgb;
#endif
    oColor = vec4(fog(c + e, dist), base.a);
}
)";

const char* kSkyVs = R"(#version 330 core
uniform vec3 uRayX;   // camera right * tan(half fov) * aspect
uniform vec3 uRayY;   // camera up * tan(half fov)
uniform vec3 uRayZ;   // camera forward
out vec3 vDir;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vDir = uRayZ + p.x * uRayX + p.y * uRayY; // linear in screen space, so interpolation is exact
    gl_Position = vec4(p, 1.0, 1.0);          // on the far plane: only pixels nothing else covered
}
)";

// The gradient and the picture are two programs (SKY_TEXTURE): the gradient's pixels would otherwise pay
// for the picture's arc tangent, arc cosine and texture sample as well.
const char* kSkyFs = R"(
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
    vec3 dir = normalize(vDir);
#ifdef SKY_TEXTURE
    float u = atan(dir.x, dir.z) / 6.2831853 + 0.5;
    float v = acos(clamp(dir.y, -1.0, 1.0)) / 3.14159265;
    vec3 c = texture(uTex, vec2(u, v)).rgb;
#else
    vec3 c = mix(uHorizon, uTop, sqrt(clamp(dir.y, 0.0, 1.0)));
    float sun = max(dot(dir, -uSunDir), 0.0);
    float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    c += uSunColor * (s16 * s16 * s16 * 0.35 + s8 * 0.1);
#endif
    oColor = vec4(c, 1.0);
}
)";

const char* kWaterVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform float uTime;
out vec3 vWorld;
out vec3 vNormal;
out float vCrest;
out vec2 vRipple; // the fine ripples' phases, in turns: linear in x and z, so exact when interpolated
// three travelling waves; their analytic slope gives the normal
const vec4 W0 = vec4(0.8, 0.6, 0.55, 0.09);   // direction xy, frequency, amplitude
const vec4 W1 = vec4(-0.5, 0.85, 0.9, 0.05);
const vec4 W2 = vec4(0.2, -1.0, 1.7, 0.025);
void wave(vec4 w, float speed, vec2 p, inout float h, inout vec2 d) {
    vec2 dir = normalize(w.xy);
    float ph = dot(dir, p) * w.z + uTime * speed;
    h += w.w * sin(ph);
    d += dir * (w.w * w.z * cos(ph));
}
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    float h = 0.0;
    vec2 d = vec2(0.0);
    wave(W0, 1.3, world.xz, h, d);
    wave(W1, 1.9, world.xz, h, d);
    wave(W2, 2.7, world.xz, h, d);
    world.y += h;
    vWorld = world.xyz;
    vNormal = normalize(vec3(-d.x, 1.0, -d.y));
    vCrest = h;
    vec2 p = world.xz;
    vRipple = vec2(p.x * 3.1 + p.y * 1.3 + uTime * 2.3, p.y * 2.7 - p.x * 0.9 + uTime * 2.1) * 0.15915494 +
              vec2(0.0, 0.25); // the second is a cosine
    gl_Position = uViewProj * world;
}
)";

// The water covers most of the screen, so every operation per pixel shows in a software rasterizer's bill:
// the ripples' phases come from the vertices and their sine is a parabola (a 0.07 tilt of the normal: its few per cent
// of error cannot be seen).
const char* kWaterFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in float vCrest;
in vec2 vRipple;
uniform vec3 uShallow;
uniform vec3 uDeep;
out vec4 oColor;
// sin(2 pi t) for t in turns, within 0.06
vec2 sinTurns(vec2 t) {
    vec2 x = fract(t + 0.5) * 2.0 - 1.0; // the angle as -pi..pi, over pi
    return 4.0 * x * (1.0 - abs(x));
}
void main() {
    float dist;
    vec3 V = towardsCamera(vWorld, dist);
    // fine ripples on top of the geometric waves, in the normal only; far ones would only shimmer
    float near = 1.0 - clamp(dist / 60.0, 0.0, 1.0);
    vec2 r = sinTurns(vRipple) * (0.07 * near);
    vec3 n = normalize(vNormal + vec3(r.x, 0.0, r.y));
    float f1 = 1.0 - max(dot(n, V), 0.0);
    float fres = f1 * f1 * f1 * f1;
    // troughs lean to the deep colour, crests to the shallow one: the swell reads even from above
    vec3 body = mix(uShallow, uDeep, clamp(0.4 - vCrest * 3.0, 0.0, 1.0));
    vec3 c = body * (uAmbient * 0.75 + uLightColor * 0.5 * max(dot(n, -uLightDir), 0.0) + 0.1);
    c = mix(c, mix(uFogColor, uSkyTop, 0.4), clamp(fres * 0.8, 0.0, 0.75));
    vec3 H = normalize(-uLightDir + V);
    float h = max(dot(n, H), 0.0); // a tight sun glint, h^128 by squaring
    h *= h; h *= h; h *= h; h *= h; h *= h; h *= h; h *= h;
    c += uLightColor * h * 1.2;
    c += vec3(0.08) * smoothstep(0.08, 0.14, vCrest);
    oColor = vec4(fog(c, dist), 1.0);
}
)";

// The info log of a shader or program that failed, as the error text; the object is deleted.
template <class GetLog, class Delete>
GLuint fail(GLuint id, const char* what, GetLog getLog, Delete del, std::string* err) {
    char log[2048] = {};
    getLog(id, GLsizei(sizeof log), nullptr, log);
    if (err) *err = std::string(what) + ": " + log;
    del(id);
    return 0;
}

GLuint compile(GLenum type, const std::string& src, std::string* err) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : fail(s, "shader", glGetShaderInfoLog, glDeleteShader, err);
}

GLuint link(const std::string& vs, const std::string& fs, std::string* err) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, err);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok ? p : fail(p, "link", glGetProgramInfoLog, glDeleteProgram, err);
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0; // of one copy
    int copies = 1;
    int copyVertices = 0;
};

// Uniform locations of one program, looked up once.
struct Uniforms {
    GLint viewProj, lightDir, lightColor, ambient, skyTop, fogColor, fog, camPos;
    void find(GLuint p) {
        viewProj = glGetUniformLocation(p, "uViewProj");
        lightDir = glGetUniformLocation(p, "uLightDir");
        lightColor = glGetUniformLocation(p, "uLightColor");
        ambient = glGetUniformLocation(p, "uAmbient");
        skyTop = glGetUniformLocation(p, "uSkyTop");
        fogColor = glGetUniformLocation(p, "uFogColor");
        fog = glGetUniformLocation(p, "uFog");
        camPos = glGetUniformLocation(p, "uCamPos");
    }
};

struct SkyUniforms {
    GLint rayX, rayY, rayZ, top, horizon, sunDir, sunColor;
    void find(GLuint p) {
        rayX = glGetUniformLocation(p, "uRayX");
        rayY = glGetUniformLocation(p, "uRayY");
        rayZ = glGetUniformLocation(p, "uRayZ");
        top = glGetUniformLocation(p, "uTop");
        horizon = glGetUniformLocation(p, "uHorizon");
        sunDir = glGetUniformLocation(p, "uSunDir");
        sunColor = glGetUniformLocation(p, "uSunColor");
    }
};

struct WaterUniforms {
    GLint time, model, shallow, deep;
    void find(GLuint p) {
        time = glGetUniformLocation(p, "uTime");
        model = glGetUniformLocation(p, "uModel");
        shallow = glGetUniformLocation(p, "uShallow");
        deep = glGetUniformLocation(p, "uDeep");
    }
};

// What a material asks of the mesh program; each set of choices is a program of its own.
enum MeshFeature : unsigned { kMainTex = 1, kEmissionMap = 2, kUnlit = 4, kFlatNormal = 8, kAlphaTest = 16 };
constexpr unsigned kMeshVariants = 32;

struct MeshProgram {
    GLuint id = 0;
    bool failed = false; // a variant that would not build is not tried again every frame
    Uniforms common{};
    GLint color = -1, emission = -1, first = -1, copies = -1, copyVertices = -1;
    std::uint64_t setForFrame = 0; // the frame whose camera and light its uniforms hold
};

std::string meshFragmentSource(unsigned features) {
    std::string s = "#version 330 core\n";
    if (features & kMainTex) s += "#define MAIN_TEX\n";
    if (features & kEmissionMap) s += "#define EMISSION_MAP\n";
    if (features & kUnlit) s += "#define UNLIT\n";
    if (features & kFlatNormal) s += "#define FLAT_NORMAL\n";
    if (features & kAlphaTest) s += "#define ALPHA_TEST\n";
    return s + kLightingGlsl + kMeshFs;
}

constexpr int kInstanceFloats = 16; // three matrix rows and the tint: four texels
constexpr GLsizei kInstanceStride = sizeof(float) * kInstanceFloats;
constexpr int kInstanceUnit = 2; // texture unit of the instance buffer (0 and 1 hold the material's)

class GlDeviceImpl final : public GlDevice {
public:
    bool init(std::string* err) {
        const std::string head = "#version 330 core\n";
        if (const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
            software_ = std::strstr(r, "llvmpipe") || std::strstr(r, "softpipe") || std::strstr(r, "swrast");
        // The plainest and the fullest mesh programs are built now, so a shader fault shows at start-up;
        // the others when a material first needs them.
        if (!meshProgram(0, err) || !meshProgram(kMainTex | kEmissionMap | kFlatNormal | kAlphaTest, err)) return false;
        sky_[0] = link(kSkyVs, head + kSkyFs, err);
        sky_[1] = link(kSkyVs, head + "#define SKY_TEXTURE\n" + kSkyFs, err);
        water_ = link(kWaterVs, head + kLightingGlsl + kWaterFs, err);
        if (!sky_[0] || !sky_[1] || !water_) return false;
        waterU_.find(water_);
        waterLoc_.find(water_);
        for (int i = 0; i < 2; ++i) skyLoc_[i].find(sky_[i]);
        glUseProgram(sky_[1]);
        glUniform1i(glGetUniformLocation(sky_[1], "uTex"), 0);

        glGenBuffers(kInstanceBuffers, instances_);
        glGenTextures(kInstanceBuffers, instanceTex_);
        for (int i = 0; i < kInstanceBuffers; ++i) {
            glBindBuffer(GL_TEXTURE_BUFFER, instances_[i]);
            glBufferData(GL_TEXTURE_BUFFER, kInstanceStride, nullptr, GL_STREAM_DRAW);
            instanceCapacity_[i] = kInstanceStride;
            glBindTexture(GL_TEXTURE_BUFFER, instanceTex_[i]);
            glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, instances_[i]);
        }
        glBindTexture(GL_TEXTURE_BUFFER, 0);
        GLint maxTexels = 0;
        glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &maxTexels);
        maxItems_ = std::size_t(std::max(maxTexels, 4)) / 4;
        for (int k = 0; k < kMeshKindCount; ++k) {
            const auto kind = static_cast<MeshKind>(k);
            meshes_[k] = upload(buildMesh(kind), meshCopiesPerInstance(kind));
        }
        grid_ = upload(buildGrid(48), 1);
        glGenVertexArrays(1, &emptyVao_);

        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return true;
    }

    ~GlDeviceImpl() override {
        for (auto& m : meshes_) release(m);
        release(grid_);
        glDeleteBuffers(kInstanceBuffers, instances_);
        glDeleteTextures(kInstanceBuffers, instanceTex_);
        glDeleteVertexArrays(1, &emptyVao_);
        textures_.clear();
        glDeleteTextures(1, &white_);
        for (auto& p : meshPrograms_) glDeleteProgram(p.id);
        glDeleteProgram(sky_[0]);
        glDeleteProgram(sky_[1]);
        glDeleteProgram(water_);
        if (scaledFbo_) {
            glDeleteFramebuffers(1, &scaledFbo_);
            glDeleteRenderbuffers(2, scaledRb_);
        }
    }

    bool softwareRasterizer() const override { return software_; }

    void draw(const GlFrame& f) override {
        const RenderSettings& s = f.settings;
        const bool scaled = f.scale < 0.999f && f.width > 0 && f.height > 0;
        const int w = scaled ? std::max(1, int(float(f.width) * f.scale + 0.5f)) : f.width;
        const int h = scaled ? std::max(1, int(float(f.height) * f.scale + 0.5f)) : f.height;
        if (scaled) bindScaledTarget(w, h);
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        if (f.hidden) { // every draw still made (and its shaders with it), one pixel shaded
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 1, 1);
        }
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(s.clearColor.r, s.clearColor.g, s.clearColor.b, 1);
        // The stencil is cleared with the depth although nothing uses it: depth alone in a depth-stencil
        // buffer makes a software rasterizer keep the stencil bits of every pixel, a read and a masked
        // write each, which cost more than the sky.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_MULTISAMPLE);

        // Instance data of the whole frame in one upload; every batch then reads its part of it.
        const std::size_t n = std::min(f.items.size(), maxItems_);
        instanceData_.resize(n * kInstanceFloats);
        for (std::size_t i = 0; i < n; ++i) {
            float* d = &instanceData_[i * kInstanceFloats];
            const Mat4& m = f.items[i].model;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) d[r * 4 + c] = m[c][r];
            std::memcpy(d + 12, glm::value_ptr(f.items[i].tint), 4 * sizeof(float));
        }
        // The storage is made again only when it grows. Orphaned every frame, the software rasterizer
        // allocated a new aligned block for it each time, and the C library never gives a freed block to
        // the next aligned request of the same size: by the end of a race at level 50, 435 of them (48 MB)
        // lay free and resident in the heap. Frames take turns between two buffers, so the one written
        // over was last read two frames ago and the write never waits on a frame the rasterizer may still hold.
        const int slot = int(frameNo_ % kInstanceBuffers);
        glBindBuffer(GL_TEXTURE_BUFFER, instances_[slot]);
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(n * kInstanceStride);
        if (bytes > instanceCapacity_[slot]) {
            instanceCapacity_[slot] = std::max<GLsizeiptr>(bytes, instanceCapacity_[slot] * 2);
            glBufferData(GL_TEXTURE_BUFFER, instanceCapacity_[slot], nullptr, GL_STREAM_DRAW);
        }
        if (bytes > 0) glBufferSubData(GL_TEXTURE_BUFFER, 0, bytes, instanceData_.data());
        glBindBuffer(GL_TEXTURE_BUFFER, 0);
        glActiveTexture(GL_TEXTURE0 + kInstanceUnit);
        glBindTexture(GL_TEXTURE_BUFFER, instanceTex_[slot]);
        glActiveTexture(GL_TEXTURE0);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The projection mirrors x (left-handed view), so meshes built counter-clockwise appear clockwise.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);

        ++frameNo_;
        current_ = nullptr;
        std::size_t b = 0;
        for (; b < f.batches.size() && f.batches[b].pass == kOpaquePass; ++b) drawBatch(f.batches[b], f);

        drawWater(f);
        drawSky(f);

        current_ = nullptr; // the water and the sky used programs of their own
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        for (; b < f.batches.size() && f.batches[b].pass == kBlendedPass; ++b) {
            tintOnce(f.batches[b].material->tintOnce);
            drawBatch(f.batches[b], f);
        }
        tintOnce(false);

        if (b < f.batches.size() && f.batches[b].pass == kCoveredPass) {
            // Each covered pixel is tinted once, however many of the figure's parts lie behind it.
            glDepthFunc(GL_GREATER);
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, 0, kCoverBits);
            glStencilMask(kCoverBits);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            for (; b < f.batches.size() && f.batches[b].pass == kCoveredPass; ++b) drawBatch(f.batches[b], f);
            glDisable(GL_STENCIL_TEST);
            glStencilMask(0xFF);
            glDepthFunc(GL_LESS);
        }
        if (b < f.batches.size()) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            for (; b < f.batches.size(); ++b) drawBatch(f.batches[b], f);
        }

        if (scaled) { // stretch it over the window, where the UI then draws at full size
            glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, f.width, f.height);
        }
        // Leave the state the UI pass expects to find.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glBindVertexArray(0);
        glUseProgram(0);
        textures_.collect(300); // textures whose image is gone: now and then, not every frame
    }

    Image readPixels(int w, int h) const override {
        Image img;
        if (w <= 0 || h <= 0) return img;
        img.width = w;
        img.height = h;
        img.rgba.resize(std::size_t(w) * h * 4);
        std::vector<unsigned char> raw(img.rgba.size());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        // GL rows start at the bottom; images start at the top
        for (int y = 0; y < h; ++y)
            std::memcpy(&img.rgba[std::size_t(y) * w * 4], &raw[std::size_t(h - 1 - y) * w * 4], std::size_t(w) * 4);
        for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
        return img;
    }

private:
    // The stencil's top bit marks pixels a tint-once material has taken; the rest counts covered figures.
    static constexpr GLuint kTintedBit = 0x80, kCoverBits = 0x7F;

    void tintOnce(bool on) {
        if (on == tintingOnce_) return;
        tintingOnce_ = on;
        if (!on) {
            glDisable(GL_STENCIL_TEST);
            glStencilMask(0xFF);
            return;
        }
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NOTEQUAL, kTintedBit, kTintedBit);
        glStencilMask(kTintedBit);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    }

    // The smaller framebuffer of a scaled frame, made again when the size changes.
    void bindScaledTarget(int w, int h) {
        if (!scaledFbo_ || w != scaledW_ || h != scaledH_) {
            if (!scaledFbo_) {
                glGenFramebuffers(1, &scaledFbo_);
                glGenRenderbuffers(2, scaledRb_);
            }
            glBindRenderbuffer(GL_RENDERBUFFER, scaledRb_[0]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindRenderbuffer(GL_RENDERBUFFER, scaledRb_[1]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledRb_[0]);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, scaledRb_[1]);
            scaledW_ = w;
            scaledH_ = h;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
    }

    GpuMesh upload(const MeshData& one, int copies) {
        const MeshData m = copies > 1 ? repeatMesh(one, copies) : one;
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(), GL_STATIC_DRAW);
        g.indexCount = GLsizei(one.indices.size());
        g.copies = copies;
        g.copyVertices = int(one.vertices.size());
        glBindVertexArray(0);
        return g;
    }

    static void release(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
        m = {};
    }

    GLuint texture(const ImagePtr& img) { return textures_.get(img); }

    void setCommon(const Uniforms& u, const GlFrame& f) {
        const RenderSettings& s = f.settings;
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
        glUniform3fv(u.lightDir, 1, glm::value_ptr(f.lightDir));
        glUniform3fv(u.lightColor, 1, glm::value_ptr(f.lightColor));
        glUniform3fv(u.ambient, 1, glm::value_ptr(s.ambient));
        glUniform3fv(u.skyTop, 1, glm::value_ptr(s.skyTop));
        glUniform3fv(u.fogColor, 1, glm::value_ptr(s.fogColor));
        glUniform2f(u.fog, s.fogStart, s.fogEnd);
        glUniform3fv(u.camPos, 1, glm::value_ptr(f.camPos));
    }

    // The mesh program of one set of features, built the first time it is asked for; null if it will not build.
    MeshProgram* meshProgram(unsigned features, std::string* err = nullptr) {
        MeshProgram& p = meshPrograms_[features % kMeshVariants];
        if (p.id || p.failed) return p.id ? &p : nullptr;
        p.id = link(kMeshVs, meshFragmentSource(features), err);
        if (!p.id) {
            p.failed = true;
            return nullptr;
        }
        p.common.find(p.id);
        p.color = glGetUniformLocation(p.id, "uColor");
        p.emission = glGetUniformLocation(p.id, "uEmission");
        p.first = glGetUniformLocation(p.id, "uFirst");
        p.copies = glGetUniformLocation(p.id, "uCopies");
        p.copyVertices = glGetUniformLocation(p.id, "uCopyVertices");
        glUseProgram(p.id);
        glUniform1i(glGetUniformLocation(p.id, "uMainTex"), 0);
        glUniform1i(glGetUniformLocation(p.id, "uEmissionMap"), 1);
        glUniform1i(glGetUniformLocation(p.id, "uInstances"), kInstanceUnit);
        glUseProgram(0);
        current_ = nullptr;
        return &p;
    }

    void drawBatch(const DrawBatch& b, const GlFrame& f) {
        const Material& m = *b.material;
        const GpuMesh& g = meshes_[static_cast<int>(b.mesh)];
        const int count = static_cast<int>(std::min<std::size_t>(std::size_t(b.first) + b.count, maxItems_)) - b.first;
        if (count <= 0) return;
        bool mainCutsOut = false;
        GLuint main = textures_.get(m.texture("_MainTex"), &mainCutsOut);
        GLuint emis = texture(m.texture("_EmissionMap"));
        // Only a texture with clear texels or a blend can bring alpha near zero (an opaque pass's colour and
        // tint are opaque); a flat normal matters only where light does.
        unsigned features = (main ? kMainTex : 0) | (emis ? kEmissionMap : 0);
        if (m.unlit) features |= kUnlit;
        else if (b.mesh == MeshKind::FarPlank) features |= kFlatNormal;
        // A tint-once material's items are meshes, of opaque tint: its own alpha is all they have.
        const bool fades = b.pass == kCoveredPass || (b.pass == kBlendedPass && !m.tintOnce);
        if (mainCutsOut || fades) features |= kAlphaTest;
        MeshProgram* p = meshProgram(features);
        if (!p) return;
        if (p != current_) {
            glUseProgram(p->id);
            current_ = p;
        }
        if (p->setForFrame != frameNo_) {
            setCommon(p->common, f);
            p->setForFrame = frameNo_;
        }
        glBindVertexArray(g.vao);
        glUniform4fv(p->color, 1, glm::value_ptr(m.color));
        glUniform3fv(p->emission, 1, glm::value_ptr(Vec3(m.emission)));
        if (emis) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, emis);
            glActiveTexture(GL_TEXTURE0);
        }
        if (main) glBindTexture(GL_TEXTURE_2D, main);
        glUniform1i(p->copies, g.copies);
        glUniform1i(p->copyVertices, g.copyVertices);
        // Whole instances of `copies` objects each, then the rest as the first copies of one more.
        const int whole = count / g.copies, rest = count % g.copies;
        if (whole > 0) {
            glUniform1i(p->first, b.first);
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount * g.copies, GL_UNSIGNED_INT, nullptr, whole);
        }
        if (rest > 0) {
            glUniform1i(p->first, b.first + whole * g.copies);
            glDrawElements(GL_TRIANGLES, g.indexCount * rest, GL_UNSIGNED_INT, nullptr);
        }
    }

    void drawSky(const GlFrame& f) {
        const RenderSettings& s = f.settings;
        Vec3 top = s.skyTop, horizon = s.fogColor;
        GLuint tex = 0;
        if (s.sky) {
            tex = texture(s.sky->texture("_MainTex"));
            top = Vec3(s.sky->color);
            if (s.sky->emission.a > 0) horizon = Vec3(s.sky->emission);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        const SkyUniforms& u = skyLoc_[tex ? 1 : 0];
        glUseProgram(sky_[tex ? 1 : 0]);
        // The camera's rays from its basis: the view matrix rows are the camera axes in world space.
        const Mat4& v = f.view;
        Vec3 right(v[0][0], v[1][0], v[2][0]), up(v[0][1], v[1][1], v[2][1]), fwd(v[0][2], v[1][2], v[2][2]);
        float ty = 1.0f / f.proj[1][1], tx = 1.0f / f.proj[0][0];
        glUniform3fv(u.rayX, 1, glm::value_ptr(right * tx));
        glUniform3fv(u.rayY, 1, glm::value_ptr(up * ty));
        glUniform3fv(u.rayZ, 1, glm::value_ptr(fwd));
        glUniform3fv(u.top, 1, glm::value_ptr(top));
        glUniform3fv(u.horizon, 1, glm::value_ptr(horizon));
        glUniform3fv(u.sunDir, 1, glm::value_ptr(f.lightDir));
        glUniform3fv(u.sunColor, 1, glm::value_ptr(f.lightColor));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : white_);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    void drawWater(const GlFrame& f) {
        if (f.waters.empty()) return;
        glUseProgram(water_);
        setCommon(waterU_, f);
        glUniform1f(waterLoc_.time, f.time);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(grid_.vao);
        for (const auto& w : f.waters) {
            Vec3 shallow(0.2f, 0.78f, 0.9f), deep(0.05f, 0.45f, 0.75f);
            if (w.material) {
                shallow = Vec3(w.material->color);
                if (w.material->emission.a > 0) deep = Vec3(w.material->emission);
            }
            // The grid follows the camera (in whole steps, so its vertices do not slide over the waves).
            Mat4 model = w.model;
            const float step = 4.0f;
            model[3].x = std::round(f.camPos.x / step) * step;
            model[3].z = std::round(f.camPos.z / step) * step;
            glUniformMatrix4fv(waterLoc_.model, 1, GL_FALSE, glm::value_ptr(model));
            glUniform3fv(waterLoc_.shallow, 1, glm::value_ptr(shallow));
            glUniform3fv(waterLoc_.deep, 1, glm::value_ptr(deep));
            glDrawElements(GL_TRIANGLES, grid_.indexCount, GL_UNSIGNED_INT, nullptr);
        }
        glEnable(GL_CULL_FACE);
    }

    std::array<MeshProgram, kMeshVariants> meshPrograms_{};
    const MeshProgram* current_ = nullptr;
    std::uint64_t frameNo_ = 0;
    GLuint sky_[2] = {0, 0}, water_ = 0; // the sky: gradient, picture
    GLuint scaledFbo_ = 0, scaledRb_[2] = {0, 0};
    int scaledW_ = 0, scaledH_ = 0;
    bool software_ = false;
    bool tintingOnce_ = false;
    Uniforms waterU_{};
    SkyUniforms skyLoc_[2]{};
    WaterUniforms waterLoc_{};
    std::array<GpuMesh, kMeshKindCount> meshes_{};
    GpuMesh grid_;
    static constexpr int kInstanceBuffers = 2;
    GLuint instances_[kInstanceBuffers] = {0, 0}, instanceTex_[kInstanceBuffers] = {0, 0};
    GLuint emptyVao_ = 0, white_ = 0;
    std::size_t maxItems_ = 0;
    GLsizeiptr instanceCapacity_[kInstanceBuffers] = {0, 0};
    std::vector<float> instanceData_;
    TextureCache textures_;
};

} // namespace

std::unique_ptr<GlDevice> GlDevice::create(std::string* error) {
    auto d = std::make_unique<GlDeviceImpl>();
    if (!d->init(error)) return nullptr;
    return d;
}

} // namespace pw
