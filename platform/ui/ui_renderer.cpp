#include "platform/ui/ui_renderer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <span>

#include "platform/render/fonts.h"
#include "platform/ui/text_fit.h"

#include <stb/stb_truetype.h>

namespace pw {

namespace {

constexpr const char* kFontRegular = fonts::kRegular;
constexpr const char* kFontBold = fonts::kBold;
// Latin with Latin-1 (what the game's own texts and country names use), dashes, quotes, ellipsis and euro.
// Any other character a text uses, a player's name in Latin Extended-A say, is baked in when it first
// appears: three sizes of two faces make every base glyph cost a dozen KB of atlas.
const ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2013, 0x2026, 0x20AC, 0x20AC, 0};
// The replacement mark is baked at a control character's place: a font's glyph lookup is as long as its
// highest character, and at U+FFFD that is 400 KB for each baked size. Texts draw it through this slot.
constexpr ImWchar kReplacementSlot = 0x0001;
const std::string& replacementUtf8() {
    static const std::string s = [] {
        std::string u;
        fonts::append(u, fonts::kReplacement);
        return u;
    }();
    return s;
}
// Characters baked in on demand, at most: a text past that shows the rest as the replacement mark.
constexpr std::size_t kMaxExtraGlyphs = 1024;

bool inBase(char32_t cp) {
    if (cp == fonts::kReplacement) return true; // in its slot
    for (int i = 0; kGlyphs[i]; i += 2)
        if (cp >= kGlyphs[i] && cp <= kGlyphs[i + 1]) return true;
    return false;
}
// Texts are drawn from the nearest larger baked size, so they stay sharp from small labels to the
// countdown's big digits without baking every size.
constexpr float kBakedSizes[] = {26, 52, 104};
// The countdown and the rank are huge: a bold face at twice the largest size, with digits and a few signs
// only, keeps them crisp for little atlas space.
const ImWchar kDisplayGlyphs[] = {0x0020, 0x0021, 0x0025, 0x0025, 0x002B, 0x003A, 0x0047,
                                  0x0047, 0x004F, 0x004F, 0x0078, 0x0078, 0};
constexpr float kDisplaySize = 208;

bool onlyDisplayGlyphs(const std::string& s) {
    for (unsigned char c : s) {
        bool ok = false;
        for (int i = 0; kDisplayGlyphs[i]; i += 2) ok |= c >= kDisplayGlyphs[i] && c <= kDisplayGlyphs[i + 1];
        if (!ok) return false;
    }
    return true;
}

ImU32 toU32(Vec4 c) {
    c = glm::clamp(c, Vec4(0), Vec4(1));
    return IM_COL32(int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f), int(c.a * 255 + 0.5f));
}

// Greys a colour by `amount` (0: as is, 1: fully grey), keeping its brightness.
Vec4 greyed(Vec4 c, float amount) {
    if (amount <= 0) return c;
    float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
    return {glm::mix(Vec3(c), Vec3(l), amount), c.a};
}

ImVec2 iv(Vec2 v) { return {v.x, v.y}; }

// Lays the layer over the frame pixel for pixel: it holds colours already multiplied by their coverage.
// Its vertices are the corners of the tiles to lay over, in window pixels with y up.
constexpr const char* kCompositeVertex = R"(#version 330 core
layout(location = 0) in vec2 pixel;
uniform vec2 screen;
void main() { gl_Position = vec4(pixel / screen * 2.0 - 1.0, 0.0, 1.0); })";
constexpr const char* kCompositeFragment = R"(#version 330 core
uniform sampler2D layer;
out vec4 color;
void main() { color = texelFetch(layer, ivec2(gl_FragCoord.xy), 0); })";

unsigned compileProgram() {
    auto stage = [](GLenum kind, const char* src) {
        GLuint sh = glCreateShader(kind);
        glShaderSource(sh, 1, &src, nullptr);
        glCompileShader(sh);
        GLint ok = 0;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            glDeleteShader(sh);
            return GLuint(0);
        }
        return sh;
    };
    GLuint vs = stage(GL_VERTEX_SHADER, kCompositeVertex), fs = stage(GL_FRAGMENT_SHADER, kCompositeFragment);
    GLuint prog = 0;
    if (vs && fs) {
        prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(prog);
            prog = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return prog;
}

template <class T> void append(std::vector<unsigned char>& out, const T& v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), b, b + sizeof v);
}

} // namespace

UiRenderer::~UiRenderer() {
    if (!ctx_) return;
    ImGuiContext* prev = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ctx_);
    // Without a current context (the window already closed) GL objects died with it.
    if (SDL_GL_GetCurrentContext()) {
        dropLayer();
        if (compositeProgram_) glDeleteProgram(compositeProgram_);
        if (compositeVao_) glDeleteVertexArrays(1, &compositeVao_);
        if (compositeVbo_) glDeleteBuffers(1, &compositeVbo_);
        textures_.clear();
        if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
        if (ready_) ImGui_ImplOpenGL3_Shutdown();
    }
    ImGui::DestroyContext(ctx_);
    ImGui::SetCurrentContext(prev == ctx_ ? nullptr : prev);
}

bool UiRenderer::init() {
    ctx_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.Fonts->TexDesiredWidth = 2048;
    // The atlas is as tall as its glyphs need: texels are addressed the same either way.
    io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        log_.write(LogLevel::Warning, "ui: the OpenGL 3 drawing backend failed to start; the UI is not drawn");
        return false;
    }
    // The backend makes its shaders with a texture of its own for whatever the atlas holds: with the atlas
    // still empty that is its tiny built-in font, which gives way to the game's atlas at once.
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    buildFonts();
    uploadAtlas();
    ready_ = true;
    return true;
}

bool UiRenderer::ready() {
    if (failed_) return false;
    if (!ctx_ && !init()) failed_ = true;
    return !failed_;
}

// The atlas goes to the GPU as one byte of coverage per texel, read back as white with that alpha (what
// the backend's own upload would store in four bytes); the CPU copy is dropped once it is there. A new
// glyph rebuilds the atlas from the fonts, not from this copy.
void UiRenderer::uploadAtlas() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    for (const ReplacementGlyph& g : replacementGlyphs_) {
        const ImFontAtlasCustomRect* r = io.Fonts->GetCustomRectByIndex(g.rect);
        if (!r || !r->IsPacked()) continue;
        stbtt_MakeCodepointBitmap(g.face, pixels + std::size_t(r->Y) * std::size_t(width) + r->X, r->Width, r->Height,
                                  width, g.scale, g.scale, 0xFFFD);
    }
    {
        const TextureUpload upload(atlasTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(atlasTexture_)));
    io.Fonts->ClearTexData();
    ++atlasUploads_; // the same texture holds other glyphs now: the layer is drawn again
}

// The replacement mark of `bytes` at `size` pixels, as a glyph of the atlas's own that uploadAtlas draws;
// placed as the atlas places the face's other glyphs (the box's bearing under the rounded ascent).
void UiRenderer::addReplacementGlyph(ImFont* font, const stbtt_fontinfo* face, float size) {
    if (!face || !stbtt_FindGlyphIndex(face, 0xFFFD)) return;
    const float scale = stbtt_ScaleForPixelHeight(face, size);
    int ascent = 0, descent = 0, gap = 0, advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetFontVMetrics(face, &ascent, &descent, &gap);
    stbtt_GetCodepointHMetrics(face, 0xFFFD, &advance, &bearing);
    stbtt_GetCodepointBitmapBox(face, 0xFFFD, scale, scale, &x0, &y0, &x1, &y1);
    const float top = std::round(std::floor(float(ascent) * scale + 1.0f));
    const int rect = ImGui::GetIO().Fonts->AddCustomRectFontGlyph(
        font, kReplacementSlot, x1 - x0, y1 - y0, float(advance) * scale, ImVec2(float(x0), top + float(y0)));
    replacementGlyphs_.push_back({rect, face, scale});
}

void UiRenderer::buildFonts() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    replacementGlyphs_.clear();
    regular_.clear();
    bold_.clear();
    display_ = nullptr;
    static bool warned = false;
    // Every size of a face reads the one copy of its file the labels use too. Handed over as the atlas's
    // own, the bytes are not copied (a copy per size would be megabytes of each face); marked as not its
    // own once stored, they are never freed by it.
    // The game's texts are bold: the regular face is read and baked once a text asks for it.
    const std::span<const unsigned char> regularBytes =
        regularWanted_ ? fonts::fileBytes(kFontRegular) : std::span<const unsigned char>();
    const std::span<const unsigned char> boldBytes = fonts::fileBytes(kFontBold);
    // The fallback face is megabytes: read only once a text needs one of its characters.
    const std::span<const unsigned char> fallbackBytes =
        extraFallback_.empty() ? std::span<const unsigned char>() : fonts::fileBytes(fonts::kFallback);
    auto add = [&](std::span<const unsigned char> bytes, float size, const ImFontConfig& cfg, const ImWchar* glyphs) {
        ImFontConfig shared = cfg;
        shared.FontDataOwnedByAtlas = true;
        ImFont* font = io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()), int(bytes.size()), size,
                                                      &shared, glyphs);
        io.Fonts->ConfigData.back().FontDataOwnedByAtlas = false;
        return font;
    };
    bool haveFiles = !boldBytes.empty() && (!regularWanted_ || !regularBytes.empty());
    if (!haveFiles && !warned) {
        warned = true;
        log_.write(LogLevel::Warning,
                   std::string("ui: font not found (") + kFontBold + "); texts use the built-in font");
    }
    // Each face gets the base set plus what texts asked for; the fallback is merged under the main face.
    auto ranges = [](ImVector<ImWchar>& out, const std::set<char32_t>& extra, bool base) {
        ImFontGlyphRangesBuilder b;
        if (base) b.AddRanges(kGlyphs);
        for (char32_t cp : extra) b.AddChar(static_cast<ImWchar>(cp));
        out.clear();
        b.BuildRanges(&out);
    };
    ranges(mainRanges_, extraMain_, true);
    ranges(fallbackRanges_, extraFallback_, false);
    for (float size : kBakedSizes) {
        ImFontConfig cfg;
        cfg.OversampleH = size < 40 ? 3 : 1; // large glyphs gain nothing from oversampling
        cfg.OversampleV = 1;
        cfg.PixelSnapH = false;
        if (haveFiles) {
            ImFontConfig merge = cfg;
            merge.MergeMode = true;
            const bool fallback = !fallbackBytes.empty();
            if (regularWanted_) {
                regular_.emplace_back(size, add(regularBytes, size, cfg, mainRanges_.Data));
                if (fallback) add(fallbackBytes, size, merge, fallbackRanges_.Data);
                addReplacementGlyph(regular_.back().second, fonts::fileFace(kFontRegular), size);
            }
            bold_.emplace_back(size, add(boldBytes, size, cfg, mainRanges_.Data));
            if (fallback) add(fallbackBytes, size, merge, fallbackRanges_.Data);
            addReplacementGlyph(bold_.back().second, fonts::fileFace(kFontBold), size);
        } else {
            cfg.SizePixels = size;
            ImFont* f = io.Fonts->AddFontDefault(&cfg);
            regular_.emplace_back(size, f);
            bold_.emplace_back(size, f);
        }
    }
    if (haveFiles) {
        ImFontConfig cfg;
        cfg.OversampleH = 1;
        cfg.OversampleV = 1;
        display_ = add(boldBytes, kDisplaySize, cfg, kDisplayGlyphs);
    }
}

// New characters in this frame's texts, and the regular face once a text first wants it, go into the
// atlas before the frame is drawn, so no text ever shows a character as missing or in the other face.
void UiRenderer::bakeNewGlyphs(const std::vector<UiLayout::Node>& nodes) {
    bool added = false;
    for (const auto& n : nodes) {
        if (!n.text) continue;
        if (!regularWanted_ && !n.text->bold && !n.text->text.empty()) regularWanted_ = added = true;
        const std::string& s = n.text->text;
        if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) continue;
        for (char32_t cp : fonts::decode(s)) {
            if (cp > 0xFFFF || inBase(cp) || extraMain_.count(cp) || extraFallback_.count(cp)) continue;
            if (extraMain_.size() + extraFallback_.size() >= kMaxExtraGlyphs) break;
            const fonts::Face face = fonts::faceFor(cp);
            if (face == fonts::Face::Main) extraMain_.insert(cp);
            else if (face == fonts::Face::Fallback) extraFallback_.insert(cp);
            else continue;
            added = true;
        }
    }
    if (!added) return;
    buildFonts();
    uploadAtlas();
}

ImFont* UiRenderer::pickFont(bool bold, float px) const {
    const auto& list = bold || regular_.empty() ? bold_ : regular_;
    for (auto& [size, f] : list)
        if (size >= px * 0.95f) return f;
    return list.back().second;
}

unsigned UiRenderer::textureOf(const ImagePtr& img) { return textures_.get(img); }

int UiRenderer::draw(const std::vector<UiLayout::Node>& nodes, Vec2 screen, float dt, double time,
                     const UiInputField* focus) {
    if (!ready()) return 0;
    ImGui::SetCurrentContext(ctx_);
    time_ = time;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = iv(screen);
    io.DisplayFramebufferScale = {1, 1};
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60;
    bakeNewGlyphs(nodes);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    next_.bytes.clear();
    next_.nodes.clear();

    // Tint and greying flow down the tree: a pressed button darkens with its label, a disabled one greys.
    std::vector<Vec4> tint(nodes.size(), Vec4(1));
    std::vector<float> grey(nodes.size(), 0);
    const UiText* caretText = focus ? focus->textComponent.get() : nullptr;
    auto drawNode = [&](const UiLayout::Node& n, size_t i) {
        if (n.rect.width <= 0 || n.rect.height <= 0) return;
        bool clipped = n.clip.width < screen.x || n.clip.height < screen.y || n.clip.x > 0 || n.clip.y > 0;
        if (clipped) dl->PushClipRect(iv(n.clip.min()), iv(n.clip.max()), true);
        if (n.image) drawImage(dl, n, tint[i], grey[i]);
        if (n.text) {
            Vec2 end = drawText(dl, n, tint[i], grey[i]);
            // A blinking caret after the text of the field being edited.
            if (n.text == caretText && std::fmod(time_, 1.0) < 0.6) {
                float px = n.text->shownSize() * n.canvasScale * n.scale;
                dl->AddRectFilled(iv(end + Vec2(2, -px * 0.45f)),
                                  iv(end + Vec2(2 + std::max(2.0f, px * 0.07f), px * 0.45f)),
                                  toU32(n.text->color * tint[i]));
            }
        }
        if (clipped) dl->PopClipRect();
    };
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto& n = nodes[i];
        if (n.parent >= 0) {
            tint[i] = tint[n.parent];
            grey[i] = grey[n.parent];
        }
        if (n.button) {
            if (!n.button->interactable) {
                tint[i] *= n.button->disabledTint;
                grey[i] = std::max(grey[i], 0.7f);
            } else if (n.button->pressed()) {
                tint[i] *= n.button->pressedTint;
            }
        }
        const int firstVtx = dl->VtxBuffer.Size, firstIdx = dl->IdxBuffer.Size, firstCmd = dl->CmdBuffer.Size;
        const unsigned base = dl->_VtxCurrentIdx;
        drawNode(n, i);
        noteNode(n, *dl, firstVtx, firstIdx, firstCmd, base);
    }

    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    const int w = int(screen.x), h = int(screen.y);
    next_.w = w;
    next_.h = h;
    next_.atlasUploads = atlasUploads_;
    next_.textureUploads = textures_.uploads();
    next_.valid = true;
    if (data->TotalVtxCount == 0) {
        drawn_.valid = false; // nothing to lay over the scene; the next UI is drawn afresh
    } else if (layerFits(w, h)) {
        ImVec4 damage;
        const Change change = compare(w, h, damage);
        if (change != Change::None) drawLayer(data, w, h, change, damage);
        std::swap(drawn_, next_);
        composite(w, h);
    } else {
        ImGui_ImplOpenGL3_RenderDrawData(data);
    }
    int commands = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) commands += data->CmdLists[i]->CmdBuffer.Size;

    textures_.collect(600);
    return commands;
}

// --- The layer

bool UiRenderer::layerFits(int w, int h) {
    if (layerBroken_ || !layerWanted_ || w <= 0 || h <= 0) return false;
    if (layerFbo_ && w == layerW_ && h == layerH_) return true;
    dropLayer();
    if (!compositeProgram_) {
        compositeProgram_ = compileProgram();
        GLint prevVao = 0, prevBuffer = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prevVao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &prevBuffer);
        glGenVertexArrays(1, &compositeVao_);
        glGenBuffers(1, &compositeVbo_);
        glBindVertexArray(compositeVao_);
        glBindBuffer(GL_ARRAY_BUFFER, compositeVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(GLuint(prevVao));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(prevBuffer));
    }
    GLint prevFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
    {
        const TextureUpload upload(layerTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glGenFramebuffers(1, &layerFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerTexture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
    if (!complete || !compositeProgram_) {
        log_.write(LogLevel::Warning, "ui: no offscreen layer on this GL; the UI is drawn in full every frame");
        dropLayer();
        layerBroken_ = true;
        return false;
    }
    layerW_ = w;
    layerH_ = h;
    return true;
}

void UiRenderer::dropLayer() {
    if (layerFbo_) glDeleteFramebuffers(1, &layerFbo_);
    if (layerTexture_) glDeleteTextures(1, &layerTexture_);
    layerFbo_ = layerTexture_ = 0;
    layerW_ = layerH_ = 0;
    drawn_.valid = false;
}

// Writes down one object's share of this frame's draw list: its vertices (every position, colour and
// glyph), its indices counted from its first vertex, and the clip rectangle and texture of every command
// it drew into. Together with the window size and the textures' upload counts, that is all its pixels
// depend on.
void UiRenderer::noteNode(const UiLayout::Node& n, const ImDrawList& dl, int firstVtx, int firstIdx, int firstCmd,
                          unsigned base) {
    std::vector<unsigned char>& out = next_.bytes;
    NodeShare share{n.object, out.size(), 0, ImVec4(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX)};
    for (int c = std::max(0, firstCmd - 1); c < dl.CmdBuffer.Size; ++c) {
        append(out, dl.CmdBuffer[c].ClipRect);
        append(out, dl.CmdBuffer[c].TextureId);
    }
    const ImDrawVert* v = dl.VtxBuffer.Data;
    for (int k = firstVtx; k < dl.VtxBuffer.Size; ++k) {
        share.bounds.x = std::min(share.bounds.x, v[k].pos.x);
        share.bounds.y = std::min(share.bounds.y, v[k].pos.y);
        share.bounds.z = std::max(share.bounds.z, v[k].pos.x);
        share.bounds.w = std::max(share.bounds.w, v[k].pos.y);
    }
    const auto* vb = reinterpret_cast<const unsigned char*>(v + firstVtx);
    out.insert(out.end(), vb, vb + std::size_t(dl.VtxBuffer.Size - firstVtx) * sizeof(ImDrawVert));
    for (int k = firstIdx; k < dl.IdxBuffer.Size; ++k) append(out, ImDrawIdx(dl.IdxBuffer[k] - base));
    share.length = out.size() - share.offset;
    next_.nodes.push_back(share);
}

UiRenderer::Change UiRenderer::compare(int w, int h, ImVec4& damage) const {
    const Description& a = drawn_;
    const Description& b = next_;
    if (!a.valid || a.w != w || a.h != h || a.atlasUploads != b.atlasUploads || a.textureUploads != b.textureUploads ||
        a.nodes.size() != b.nodes.size())
        return Change::All;
    damage = ImVec4(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    auto grow = [&](const ImVec4& r) {
        damage =
            ImVec4(std::min(damage.x, r.x), std::min(damage.y, r.y), std::max(damage.z, r.z), std::max(damage.w, r.w));
    };
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        const NodeShare &was = a.nodes[i], &is = b.nodes[i];
        // Shown, hidden or reordered: what lies over what may differ anywhere.
        if (was.object != is.object) return Change::All;
        if (was.length == is.length &&
            std::memcmp(a.bytes.data() + was.offset, b.bytes.data() + is.offset, was.length) == 0)
            continue;
        grow(was.bounds);
        grow(is.bounds);
    }
    if (damage.x > damage.z || damage.y > damage.w) return Change::None;
    // Whole pixels, with one to spare for a triangle's edge.
    damage = ImVec4(std::max(0.0f, std::floor(damage.x) - 1), std::max(0.0f, std::floor(damage.y) - 1),
                    std::min(float(w), std::ceil(damage.z) + 1), std::min(float(h), std::ceil(damage.w) + 1));
    if (damage.x >= damage.z || damage.y >= damage.w) return Change::None;
    return Change::Part;
}

void UiRenderer::drawLayer(ImDrawData* data, int w, int h, Change change, ImVec4 damage) {
    GLint prevFbo = 0, prevScissor = 0, prevBox[4];
    GLfloat prevClear[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, prevClear);
    glGetIntegerv(GL_SCISSOR_BOX, prevBox);
    prevScissor = glIsEnabled(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 0);
    if (change == Change::Part) {
        // Only the changed rectangle is cleared and drawn again: every command is clipped to it, and a
        // pixel inside gets exactly what a whole redraw would give it.
        glEnable(GL_SCISSOR_TEST);
        glScissor(int(damage.x), h - int(damage.w), int(damage.z - damage.x), int(damage.w - damage.y));
        for (int i = 0; i < data->CmdListsCount; ++i)
            for (ImDrawCmd& c : data->CmdLists[i]->CmdBuffer) {
                ImVec4& r = c.ClipRect;
                r = ImVec4(std::max(r.x, damage.x), std::max(r.y, damage.y), std::min(r.z, damage.z),
                           std::min(r.w, damage.w));
            }
    } else {
        glDisable(GL_SCISSOR_TEST);
        ++layerFullDraws_;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(prevClear[0], prevClear[1], prevClear[2], prevClear[3]);
    glScissor(prevBox[0], prevBox[1], prevBox[2], prevBox[3]);
    if (prevScissor) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    // The backend blends alpha as coverage over coverage: the layer ends up holding premultiplied colour
    // and the UI's coverage, which laid over the frame gives what drawing it straight there would.
    ImGui_ImplOpenGL3_RenderDrawData(data);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
    ++layerDraws_;
}

void UiRenderer::composite(int w, int h) {
    GLint prevProgram = 0, prevVao = 0, prevTexture = 0, prevActive = 0, prevViewport[4];
    GLint srcRgb = 0, dstRgb = 0, srcA = 0, dstA = 0, eqRgb = 0, eqA = 0, prevBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, prevBox);
    glGetIntegerv(GL_CURRENT_PROGRAM, &prevProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prevVao);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &prevActive);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prevTexture);
    glGetIntegerv(GL_VIEWPORT, prevViewport);
    glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcA);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstA);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &eqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &eqA);
    const GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE),
                    scissor = glIsEnabled(GL_SCISSOR_TEST);

    glUseProgram(compositeProgram_);
    glBindVertexArray(compositeVao_);
    glBindTexture(GL_TEXTURE_2D, layerTexture_);
    glUniform1i(glGetUniformLocation(compositeProgram_, "layer"), 0);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, w, h);
    // Only the tiles the UI covers, each row's runs of them as one rectangle: the rest of the layer is
    // empty, and laying it over would cost every pixel of the window. The rectangles never overlap, so
    // every pixel is laid over once.
    constexpr int kTile = 64;
    const int cols = (w + kTile - 1) / kTile, rows = (h + kTile - 1) / kTile;
    tiles_.assign(std::size_t(cols) * std::size_t(rows), 0);
    for (const NodeShare& n : drawn_.nodes) {
        if (n.bounds.x > n.bounds.z) continue;
        const int c0 = std::clamp(int(n.bounds.x - 1) / kTile, 0, cols - 1);
        const int c1 = std::clamp(int(n.bounds.z + 1) / kTile, 0, cols - 1);
        const int r0 = std::clamp(int(n.bounds.y - 1) / kTile, 0, rows - 1);
        const int r1 = std::clamp(int(n.bounds.w + 1) / kTile, 0, rows - 1);
        for (int r = r0; r <= r1; ++r)
            std::fill(tiles_.begin() + r * cols + c0, tiles_.begin() + r * cols + c1 + 1, char(1));
    }
    quads_.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols;) {
            if (!tiles_[std::size_t(r * cols + c)]) {
                ++c;
                continue;
            }
            int e = c + 1;
            while (e < cols && tiles_[std::size_t(r * cols + e)]) ++e;
            const float x0 = float(c * kTile), x1 = float(std::min(w, e * kTile));
            const float y0 = float(h - std::min(h, (r + 1) * kTile)), y1 = float(h - r * kTile);
            quads_.insert(quads_.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
            c = e;
        }
    GLint prevBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &prevBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, compositeVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads_.size() * sizeof(float)), quads_.data(), GL_STREAM_DRAW);
    glUniform2f(glGetUniformLocation(compositeProgram_, "screen"), float(w), float(h));
    glDisable(GL_SCISSOR_TEST);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads_.size() / 2));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(prevBuffer));

    glUseProgram(GLuint(prevProgram));
    glBindVertexArray(GLuint(prevVao));
    glBindTexture(GL_TEXTURE_2D, GLuint(prevTexture));
    glActiveTexture(GLenum(prevActive));
    glViewport(prevViewport[0], prevViewport[1], prevViewport[2], prevViewport[3]);
    glBlendEquationSeparate(GLenum(eqRgb), GLenum(eqA));
    glBlendFuncSeparate(GLenum(srcRgb), GLenum(dstRgb), GLenum(srcA), GLenum(dstA));
    glScissor(prevBox[0], prevBox[1], prevBox[2], prevBox[3]);
    if (!blend) glDisable(GL_BLEND);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

void UiRenderer::drawImage(ImDrawList* dl, const UiLayout::Node& n, Vec4 tint, float grey) {
    const UiImage& im = *n.image;
    Vec4 color = greyed(im.color * tint, grey);
    if (color.a <= 0.002f) return;
    Vec2 lo = n.rect.min(), hi = n.rect.max();
    unsigned tex = textureOf(im.sprite);
    if (tex && im.preserveAspect) {
        float ia = float(im.sprite->width) / float(im.sprite->height);
        Vec2 size = hi - lo;
        Vec2 fit = size.x / size.y > ia ? Vec2(size.y * ia, size.y) : Vec2(size.x, size.x / ia);
        lo += (size - fit) * 0.5f;
        hi = lo + fit;
    }
    const float scale = n.canvasScale * n.scale;
    const float radius = std::min(im.cornerRadius * scale, std::min(hi.x - lo.x, hi.y - lo.y) * 0.5f);
    const ImU32 col = toU32(color);
    const float amount = std::clamp(im.fillAmount, 0.0f, 1.0f);
    if (im.fill != UiImage::Fill::None && amount <= 0) return;

    if (im.shadow) {
        Vec2 off(0, 10 * scale);
        // The shadow lies under the whole shape, so a see-through panel would show it inside itself:
        // it fades away quickly as the panel becomes transparent.
        ImU32 sc = toU32({0.02f, 0.04f, 0.1f, 0.28f * color.a * color.a * color.a});
        dl->AddRectFilled(iv(lo + off), iv(hi + off), sc, radius + 2 * scale);
    }

    if (im.fill == UiImage::Fill::Radial360 && amount < 1) {
        // A fan from the middle, clockwise from 12 o'clock. It reaches the rect's edge, so a round sprite
        // shows a round sweep; a rounded plain shape sweeps the ellipse inside the rect.
        const bool round = !tex && radius > 0;
        const Vec2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
        const int segs = std::max(3, int(std::ceil(96 * amount)));
        ImVec2 white = ImGui::GetFontTexUvWhitePixel();
        if (tex) dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)));
        dl->PrimReserve(segs * 3, segs + 2);
        auto uvAt = [&](Vec2 p) {
            if (!tex) return white;
            Vec2 t = (p - lo) / (hi - lo);
            return ImVec2(t.x, t.y);
        };
        ImDrawIdx base = ImDrawIdx(dl->_VtxCurrentIdx);
        dl->PrimWriteVtx(iv(c), uvAt(c), col);
        for (int k = 0; k <= segs; ++k) {
            float a = -1.5707963f + 6.2831853f * amount * float(k) / float(segs);
            Vec2 d(std::cos(a), std::sin(a));
            Vec2 p;
            if (round) {
                p = c + d * half;
            } else {
                float t = std::min(std::abs(d.x) > 1e-5f ? half.x / std::abs(d.x) : FLT_MAX,
                                   std::abs(d.y) > 1e-5f ? half.y / std::abs(d.y) : FLT_MAX);
                p = c + d * t;
            }
            dl->PrimWriteVtx(iv(p), uvAt(p), col);
        }
        for (int k = 0; k < segs; ++k) {
            dl->PrimWriteIdx(base);
            dl->PrimWriteIdx(ImDrawIdx(base + 1 + k));
            dl->PrimWriteIdx(ImDrawIdx(base + 2 + k));
        }
        if (tex) dl->PopTextureID();
        return;
    }

    const bool sliced = tex && glm::any(glm::greaterThan(im.border, Vec4(0)));
    if (sliced) {
        if (im.fill == UiImage::Fill::Horizontal) hi.x = lo.x + (hi.x - lo.x) * amount;
        drawSliced(dl, tex, *im.sprite, im.border, lo, hi, scale, col);
        return;
    }
    bool cut = im.fill == UiImage::Fill::Horizontal && amount < 1;
    if (cut) dl->PushClipRect(iv(lo), iv({lo.x + (hi.x - lo.x) * amount, hi.y}), true);
    if (tex) {
        dl->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), iv(lo), iv(hi), {0, 0}, {1, 1},
                            col, radius);
    } else {
        dl->AddRectFilled(iv(lo), iv(hi), col, radius);
        // A light band on the upper half gives solid buttons a little depth.
        if (n.button && radius > 0 && hi.y - lo.y > 24) {
            ImU32 hl = toU32({1, 1, 1, 0.10f * color.a});
            dl->AddRectFilled(iv(lo), iv({hi.x, lo.y + (hi.y - lo.y) * 0.48f}), hl, radius,
                              ImDrawFlags_RoundCornersTop);
        }
    }
    if (cut) dl->PopClipRect();
}

void UiRenderer::drawSliced(ImDrawList* dl, unsigned tex, const Image& img, Vec4 border, Vec2 lo, Vec2 hi, float scale,
                            ImU32 col) {
    const Vec2 size(float(img.width), float(img.height));
    // Border widths on screen, shrunk together when the rect is smaller than the two borders.
    Vec2 b0(border.x * scale, border.y * scale), b1(border.z * scale, border.w * scale);
    Vec2 room = hi - lo;
    for (int a = 0; a < 2; ++a) {
        float need = b0[a] + b1[a];
        if (need > room[a] && need > 0) {
            b0[a] *= room[a] / need;
            b1[a] *= room[a] / need;
        }
    }
    const float xs[4] = {lo.x, lo.x + b0.x, hi.x - b1.x, hi.x};
    const float ys[4] = {lo.y, lo.y + b0.y, hi.y - b1.y, hi.y};
    const float us[4] = {0, border.x / size.x, 1 - border.z / size.x, 1};
    const float vs[4] = {0, border.y / size.y, 1 - border.w / size.y, 1};
    auto id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                dl->AddImage(id, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, col);
}

Vec2 UiRenderer::drawText(ImDrawList* dl, const UiLayout::Node& n, Vec4 tint, float grey) {
    const UiText& t = *n.text;
    const Rect& r = n.rect;
    const float px = t.shownSize() * n.canvasScale * n.scale;
    Vec2 caret(r.x + (t.align == UiText::Align::Left     ? 0
                      : t.align == UiText::Align::Center ? r.width * 0.5f
                                                         : r.width),
               r.y + r.height * 0.5f);
    if (px < 1) return caret;
    // What no face has, or what did not fit in the atlas, is the replacement mark, as on the 3D labels.
    std::string shown = fonts::drawable(t.text);
    if (extraMain_.size() + extraFallback_.size() >= kMaxExtraGlyphs) {
        std::string capped;
        for (char32_t cp : fonts::decode(shown))
            fonts::append(capped,
                          inBase(cp) || extraMain_.count(cp) || extraFallback_.count(cp) ? cp : fonts::kReplacement);
        shown.swap(capped);
    }
    if (!replacementGlyphs_.empty())
        for (std::size_t at = shown.find(replacementUtf8()); at != std::string::npos;
             at = shown.find(replacementUtf8(), at))
            shown.replace(at, 3, 1, char(kReplacementSlot));
    ImFont* font =
        display_ && t.bold && px > kBakedSizes[2] * 1.2f && onlyDisplayGlyphs(shown) ? display_ : pickFont(t.bold, px);
    const TextFit fit = fitText(shown, px, r.width, r.height, t.wrap, [font](std::string_view s, float size) {
        return font->CalcTextSizeA(size, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
    });
    const float lineH = fit.px * kLineHeight;
    float total = lineH * float(fit.lines.size());
    float y = t.valign == UiText::VAlign::Top      ? r.y
              : t.valign == UiText::VAlign::Bottom ? r.y + r.height - total
                                                   : r.y + (r.height - total) * 0.5f;
    const Vec4 color = greyed(t.color * tint, grey);
    const ImU32 col = toU32(color);
    const ImU32 ocol = toU32(greyed(t.outlineColor * Vec4(1, 1, 1, tint.a), grey) * Vec4(1, 1, 1, color.a));
    const float size = fit.px;
    const float o = std::clamp(size * 0.06f, 1.0f, 9.0f);
    for (const TextLine& l : fit.lines) {
        const char* lb = shown.c_str() + l.begin;
        const char* le = shown.c_str() + l.end;
        float x = t.align == UiText::Align::Left     ? r.x
                  : t.align == UiText::Align::Center ? r.x + (r.width - l.width) * 0.5f
                                                     : r.x + r.width - l.width;
        ImVec2 at(std::floor(x), std::floor(y + (lineH - size) * 0.5f));
        if (t.outline) {
            // Copies around a ring make the outline; thick outlines need more of them or the steps show.
            const int copies = o <= 3 ? 8 : 16;
            for (int k = 0; k < copies; ++k) {
                float a = 6.2831853f * float(k) / float(copies);
                dl->AddText(font, size, {at.x + std::cos(a) * o, at.y + std::sin(a) * o}, ocol, lb, le);
            }
            // A deeper shadow under the outline reads well over the bright sea.
            dl->AddText(font, size, {at.x, at.y + o * 2}, ocol, lb, le);
        }
        dl->AddText(font, size, at, col, lb, le);
        caret = {x + l.width, y + lineH * 0.5f};
        y += lineH;
    }
    return caret;
}

} // namespace pw
