/*
 * Adds a see-through racer that follows a recorded track to the level in play. afterFrame watches
 * for a new level object, looks up the best replay for it and, if that replay fits, passes its
 * track to spawnGhost.
 */
#include "app/ghost.h"

#include "app/replay_player.h"
#include "platform/render/character.h"
#include "progression/gameSettings.h"
#include "progression/infoPlayer.h"
#include "race/ghostRacer.h"
#include "race/loadLevel.h"
#include "values/catalog.h"

using namespace pw;

namespace plankway {

namespace {
// The last child under posLevel is taken as the current level; null while there is none.
Object* levelRoot() {
    auto* lv = loadLevel::Instance.get();
    Transform* a = lv ? lv->posLevel.get() : nullptr;
    return a && a->childCount() > 0 ? &a->child(a->childCount() - 1)->object() : nullptr;
}
} // namespace

Object* spawnGhost(Engine& e, const std::vector<Vec3>& track) {
    Object* level = levelRoot();
    if (!level || track.empty()) return nullptr;
    // Under the level: it goes with it.
    Object& ghost = e.create("Ghost", &level->transform());
    ghost.transform().setPosition(track.front());
    auto& anim = ghost.addComponent<Animator>();
    const auto& looks = content::catalog().looks;
    // A character number outside the catalogue falls back to look 0, so the list must not be
    // empty.
    const int id = infoPlayer::idCharacterPlayer >= 0 && infoPlayer::idCharacterPlayer < static_cast<int>(looks.size())
                       ? infoPlayer::idCharacterPlayer
                       : 0;
    auto& model = ghost.addComponent<CharacterModel>(looks[static_cast<std::size_t>(id)]);
    model.opacity = 0.45f;
    model.showShadow = false;
    auto& runner = ghost.addComponent<ghostRacer>();
    runner.track = track;
    runner.pointEvery = static_cast<float>(Replay::kTrackEvery) / 60.0f;
    runner.anim = Ref<Animator>(anim);
    return &ghost;
}

void GhostKeeper::afterFrame() {
    Object* level = levelRoot();
    if (level == builtUnder_) return;
    // Noted before the checks below, so a level without a usable replay is looked up once, not
    // every frame. Turning ghosts on in mid-level therefore shows from the next level.
    builtUnder_ = level;
    const int n = builtLevel();
    if (!level || n <= 0 || !gameSettings::values.ghosts) return;
    std::string error;
    auto best = readReplayFile(shelf_.bestOf(n), &error);
    // Only a run this game can stand behind: made with these assets and this version.
    if (!best || best->level != n || best->version != PLANKWAY_VERSION || best->levelHash != levelIdentity(engine_, n))
        return;
    spawnGhost(engine_, best->track);
}

} // namespace plankway
