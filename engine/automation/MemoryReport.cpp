// MemoryReport.cpp: walks every live texture; the sheets kept in bands say which are resident.
#include "engine/automation/MemoryReport.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/automation/JsonReply.h"
#include "engine/core/Director.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

// Adds up the pixel memory of the live textures and reports the totals, then details for the
// largest few. One pass gathers decoded and uploaded bytes per texture into rows, which are sorted
// and written through a JsonReply. Upload and bake figures need an SDL-based renderer: with
// another kind, or none, the cast gives null and they are reported as 0.
std::string memoryReport() {
    auto* sdlr = dynamic_cast<SdlRenderer*>(Director::getInstance()->getRenderer());
    SDL_Renderer* r = sdlr ? sdlr->sdl() : nullptr;
    struct Row {
        Texture2D* t;
        size_t decoded, uploaded;
    };
    std::vector<Row> rows;
    size_t decoded = 0, uploaded = 0;
    for (Texture2D* t : Texture2D::liveTextures()) {
        // Four bytes a pixel, so a 1024 x 1024 texture counts 4194304; the cast comes first so
        // that the product is formed in size_t.
        const size_t px = t->hasDecodedPixels() ? static_cast<size_t>(t->getStoredWidth()) * t->getStoredHeight() * 4 : 0;
        const size_t up = r ? t->uploadedBytes(r) : 0;
        decoded += px, uploaded += up;
        // Textures holding no pixels on either side get no row, though liveCount still includes
        // them.
        if (px + up > 0) rows.push_back({t, px, up});
    }
    // Ranked by decoded plus uploaded bytes, so a texture held in both forms counts for both.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.decoded + a.uploaded > b.decoded + b.uploaded; });
    JsonReply reply;
    reply.field("textures", static_cast<long long>(Texture2D::liveCount()));
    reply.field("decodedBytes", static_cast<long long>(decoded));
    reply.field("uploadedBytes", static_cast<long long>(uploaded));
    reply.field("bakeBytes", static_cast<long long>(sdlr ? sdlr->bakes().keptBytes() : 0));
    reply.field("tileReadsDrawing", static_cast<long long>(Texture2D::readsWhileDrawing()));
    reply.key("largest");
    reply.writer().StartArray();
    // Only the list is cut at twelve; the totals above cover the remaining rows too.
    for (size_t i = 0; i < rows.size() && i < 12; ++i) {
        const Row& row = rows[i];
        const std::string& path = row.t->getPath();
        const size_t slash = path.rfind('/');
        int resident = 0;
        for (int k = 0; r && k < row.t->tileCount(); ++k) resident += row.t->isTileResident(r, k);
        reply.writer().StartObject();
        reply.writer().Key("name");
        JsonReply::writeString(reply.writer(), slash == std::string::npos ? path : path.substr(slash + 1));
        reply.writer().Key("stored");
        JsonReply::writeString(reply.writer(), std::to_string(row.t->getStoredWidth()) + "x" + std::to_string(row.t->getStoredHeight()));
        reply.writer().Key("decodedBytes");
        reply.writer().Int64(static_cast<int64_t>(row.decoded));
        reply.writer().Key("uploadedBytes");
        reply.writer().Int64(static_cast<int64_t>(row.uploaded));
        reply.writer().Key("tiles");
        reply.writer().Int(row.t->tileCount());
        reply.writer().Key("residentTiles");
        // The count matters only for textures whose bands load on demand; others report all their
        // tiles as resident, even without an SDL renderer.
        reply.writer().Int(row.t->bandsOnDemand() ? resident : row.t->tileCount());
        reply.writer().EndObject();
    }
    reply.writer().EndArray();
    return reply.str();
}

}  // namespace eng
