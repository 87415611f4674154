// The built-in production: two cards stored in the program, eight shader
// programs from resources (or the program's own copies when resources/ does
// not hold them), nine effects and seven events. The cards are the
// document's first textures, so its GL side gives them the first texture
// names of the context, as it would after a save and a restart. Start-up may
// decode the cards ahead on worker threads (BuiltinCards).
#include "app/Builtin.h"
#include "app/BuiltinShaders.h"
#include "app/EmbeddedAssets.h"
#include "document/Demo.h"
#include "document/RunTiming.h"
#include <sys/resource.h>
#include <unistd.h>
#include <iterator>
#include <utility>

namespace {
struct CardBytes {
    const unsigned char* png;
    uint32_t length;
};

// In the order of the production's textures.
const CardBytes cardBytes[] = {{introImage, introImageLength}, {outroImage, outroImageLength}};

Texture* card(Demo& demo, const char* name, const unsigned char* png, uint32_t length) {
    return demo.textures.push_back(new Texture(name, new ByteBuffer(png, length)));
}

struct EffectRow {
    const char* name;
    int shader;
    int texture;
    int inputEffect;
    bool feedback;
};

struct EventRow {
    const char* name;
    int effect;
    float start;
    float end;
};
}  // namespace

std::unique_ptr<Demo> buildBuiltinProduction() {
    auto demo = std::make_unique<Demo>();
    Texture* const cards[] = {
        card(*demo, "resources\\intro.png", cardBytes[0].png, cardBytes[0].length),
        card(*demo, "resources\\outro.png", cardBytes[1].png, cardBytes[1].length),
    };

    static const char* const fragments[] = {
        "resources\\bol.frag",      "resources\\scroller.frag", "resources\\stars.frag",
        "resources\\fancy.frag",    "resources\\gol_back.frag", "resources\\gol_front.frag",
        "resources\\gol_post.frag", "resources\\texture.frag"};
    const char* const vertex = "resources\\default.vert";
    BuiltinShaderSources sources;
    for (const char* fragment : fragments) {
        // Read in this order, the vertex file first.
        const std::string& vertexSource = sources.source(vertex);
        const std::string& fragmentSource = sources.source(fragment);
        demo->shaders.push_back(new ShaderProgram(vertex, vertexSource, fragment, fragmentSource));
    }
    sources.reportCopies();

    const EffectRow effects[] = {
        {"intro", 7, 0, -1, false},    {"bol", 0, -1, -1, false},
        {"scroller", 1, -1, -1, false}, {"stars", 2, -1, -1, false},
        {"fancy", 3, -1, -1, false},    {"outro", 7, 1, -1, false},
        {"gol_back", 4, -1, -1, true},  {"gol_front", 5, -1, 6, false},
        {"gol_post", 6, -1, 7, false},
    };
    for (const EffectRow& row : effects) {
        demo->effects.push_back(new Effect(row.name, demo->shaders[row.shader],
                                           row.texture >= 0 ? cards[row.texture] : nullptr,
                                           row.inputEffect >= 0 ? demo->effects[row.inputEffect]
                                                                : nullptr,
                                           row.feedback));
    }

    const EventRow events[] = {
        {"intro", 0, 0.0f, 16.0f},          {"bol", 1, 16.0f, 160.0f},
        {"scroller", 2, 160.0f, 224.0f},    {"stars", 3, 224.0f, 288.0f},
        {"fancy", 4, 288.0f, 416.0f},       {"game_of_life", 8, 416.0f, 512.0f},
        {"outro", 5, 512.0f, timelineLastBeat},
    };
    for (const EventRow& row : events)
        demo->events.push_back(new Event(row.name, demo->effects[row.effect], row.start, row.end));
    return demo;
}

BuiltinCards::~BuiltinCards() { join(); }

void BuiltinCards::start(size_t budgetLimit) {
    if (!workers_.empty()) return;
    images_.resize(std::size(cardBytes));
    for (size_t n = 0; n < images_.size(); ++n) {
        const CardBytes bytes = cardBytes[n];
        prepareDecoder(bytes.png, bytes.length);
        DecodedImage* image = &images_[n];
        workers_.emplace_back([bytes, image, budgetLimit] {
            // Idle priority: the main thread, bringing up the window and the
            // context, and the X server come first on a machine with few cores.
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
            *image = decodeImageAhead(bytes.png, bytes.length, budgetLimit);
        });
    }
}

std::vector<DecodedImage> BuiltinCards::take() {
    join();
    return std::move(images_);
}

void BuiltinCards::join() {
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}
