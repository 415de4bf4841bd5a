#pragma once
// Internal: draws the laid-out UI through Dear ImGui's background draw list and its OpenGL 3 backend.
//
// Only the drawing half of Dear ImGui is used: no ImGui windows, no ImGui input (the pointer is the
// engine's). Sprites are uploaded once per image and kept while the image lives. Needs the window's GL
// context to be current; it initialises itself on the first draw.
//
// The UI is drawn into a layer of its own (a texture the size of the window) and the layer is laid over
// the 3D frame every frame, only where the UI has something. A software rasterizer pays for every blended
// pixel of every outlined text on the CPU, and most frames show the same UI as the one before, or change a
// label or a bar. Each object's share of the draw list (its vertices, indices, clip rectangles and
// textures) is kept from the frame the layer was drawn; the next frame compares object by object and draws
// the layer again only inside the rectangle around what changed (where it was and where it is now). A
// change of window size, of the glyph atlas or of an uploaded picture, or an object shown, hidden or
// reordered, draws it all again. Whatever changed on screen (a text, an image, a fill, a transform, a
// tween, a pressed button, the caret) changes that share, so it shows in the very frame it changes.

#include "platform/core/log.h"
#include "platform/render/texture_cache.h"
#include "platform/ui/ui_layout.h"

struct stbtt_fontinfo;

#include <imgui.h>

#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

struct ImGuiContext;
struct ImFont;
struct ImDrawList;

namespace pw {

class UiRenderer {
public:
    explicit UiRenderer(LogSink& log) : log_(log) {}
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws the nodes on top of the current framebuffer; returns the number of draw commands issued.
    int draw(const std::vector<UiLayout::Node>& nodes, Vec2 screen, float dt, double time, const UiInputField* focus);
    // Times the layer was drawn, in part or whole (the other frames laid the kept one over the scene).
    [[nodiscard]] long layerDraws() const noexcept { return layerDraws_; }
    // Of those, the times it was drawn whole.
    [[nodiscard]] long layerFullDraws() const noexcept { return layerFullDraws_; }
    // Off: the UI is drawn straight onto the frame, all of it every frame (the benchmarks weigh the two).
    void setLayer(bool on) noexcept { layerWanted_ = on; }
    // Makes the fonts and GL objects the first time (needs the context current); false when the UI cannot
    // be drawn, which stays so.
    bool ready();

private:
    bool init();
    void buildFonts();
    void uploadAtlas();
    void addReplacementGlyph(ImFont* font, const stbtt_fontinfo* face, float size);
    void bakeNewGlyphs(const std::vector<UiLayout::Node>& nodes);
    unsigned textureOf(const ImagePtr& img);
    void drawImage(ImDrawList* dl, const UiLayout::Node& n, Vec4 tint, float grey);
    void drawSliced(ImDrawList* dl, unsigned tex, const Image& img, Vec4 border, Vec2 lo, Vec2 hi, float scale,
                    unsigned col);
    Vec2 drawText(ImDrawList* dl, const UiLayout::Node& n, Vec4 tint, float grey);
    ImFont* pickFont(bool bold, float px) const;
    bool layerFits(int w, int h);
    void noteNode(const UiLayout::Node& n, const ImDrawList& dl, int firstVtx, int firstIdx, int firstCmd,
                  unsigned base);
    // What changed since the layer was drawn: nothing, a rectangle (window pixels, y down), or everything.
    enum class Change { None, Part, All };
    Change compare(int w, int h, ImVec4& damage) const;
    void drawLayer(ImDrawData* data, int w, int h, Change change, ImVec4 damage);
    void composite(int w, int h);
    void dropLayer();

    LogSink& log_;
    ImGuiContext* ctx_ = nullptr;
    bool ready_ = false, failed_ = false;
    unsigned atlasTexture_ = 0;
    std::vector<std::pair<float, ImFont*>> regular_, bold_;
    ImFont* display_ = nullptr;
    std::set<char32_t> extraMain_, extraFallback_; // characters baked in on demand, by face
    bool regularWanted_ = false;                   // a text has asked for the regular face
    struct ReplacementGlyph {
        int rect;                   // the atlas's custom rect
        const stbtt_fontinfo* face; // the face it is drawn from
        float scale;
    };
    std::vector<ReplacementGlyph> replacementGlyphs_;
    ImVector<unsigned short> mainRanges_, fallbackRanges_; // the atlas reads them until it is built
    TextureCache textures_;                                // sprites
    double time_ = 0;
    std::uint64_t atlasUploads_ = 0;

    // The layer: its framebuffer and texture, what it was drawn from, and the program that lays it over.
    unsigned layerFbo_ = 0, layerTexture_ = 0, compositeProgram_ = 0, compositeVao_ = 0;
    int layerW_ = 0, layerH_ = 0;
    bool layerBroken_ = false; // no framebuffer for it here: the UI is drawn straight to the window
    bool layerWanted_ = true;
    // One object's share of the draw list: where its bytes are in the description, and its bounds.
    struct NodeShare {
        const Object* object;
        std::size_t offset, length;
        ImVec4 bounds; // x0, y0, x1, y1; empty (x0 > x1) when it drew nothing
    };
    struct Description {
        int w = 0, h = 0;
        std::uint64_t atlasUploads = 0, textureUploads = 0;
        std::vector<unsigned char> bytes;
        std::vector<NodeShare> nodes;
        bool valid = false; // false: the layer holds nothing to compare with
    };
    Description drawn_, next_;
    long layerDraws_ = 0, layerFullDraws_ = 0;
    unsigned compositeVbo_ = 0;
    std::vector<char> tiles_;  // the tiles of the window the UI covers, row by row from the top
    std::vector<float> quads_; // the rectangles laid over, two triangles each
};

} // namespace pw
