/*
 * Gives each opponent under the slots a name drawn at random from the "HumanName" resource. start
 * splits the text once, then for each slot draws an unused index, writes the name to the label and
 * to the opponent's script, and records the index so the next draw avoids it.
 */
#include "opponents/selectNameAi.h"

#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "platform/core/resources.h"

#include <algorithm>

using namespace pw;

std::vector<std::string> selectNameAi::splitNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t from = 0;
    while (true) {
        // "A\nB" gives two entries. Empty text gives one empty entry, so the result never has size
        // 0.
        const std::size_t at = text.find('\n', from);
        names.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return names;
        from = at + 1;
    }
}

int selectNameAi::drawName(int count, std::vector<int>& taken) {
    if (count <= 0) return -1;
    // Drawing again on every repeat never ends once all names are out: start the list over instead.
    if (static_cast<int>(taken.size()) >= count) taken.clear();
    // Terminates because at least one index is still free here: with count 3 and taken {2, 0} it
    // redraws until 1 comes up. The caller must add the result to taken.
    while (true) {
        const int b = Random::range(0, count);
        if (std::find(taken.begin(), taken.end(), b) == taken.end()) return b;
    }
}

void selectNameAi::start() {
    const std::vector<std::string> names = splitNames(engine().resources().text("HumanName").value_or(""));
    arrNameSelected.clear();
    Transform* slots = parentAi.get();
    if (!slots) return;
    for (Transform* slot : slots->children()) {
        Transform* first = slot->child(0);
        if (!first) continue;
        Object& ai = first->object();
        auto* pathFinding = ai.getComponent<aiScript>();
        auto* spline = ai.getComponent<aiScript2>();
        // Both kinds of a template share one label; the path-finding kind's reference is the one read.
        txtNameAi = pathFinding ? pathFinding->txtName : spline ? spline->txtName : Ref<TextLabel3D>();
        isSelectName = false;
        const int b = drawName(static_cast<int>(names.size()), arrNameSelected);
        // The index is valid because splitNames returns at least one entry, which rules out the -1
        // of drawName.
        const std::string& name = names[static_cast<std::size_t>(b)];
        if (auto* label = txtNameAi.get()) label->text = name;
        // An opponent may carry both scripts, so the enabled flag decides which one stores the
        // name.
        if (pathFinding && pathFinding->enabled()) pathFinding->nameCharacter = name;
        else if (spline) spline->nameCharacter = name;
        arrNameSelected.push_back(b);
        isSelectName = true;
    }
}
