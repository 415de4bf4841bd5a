#pragma once
// Names the opponents of a level from the name list "HumanName", one line per name. No entry is given out
// twice while unused ones remain; a list shorter than the field starts over once every entry is out.

#include "platform/core/engine.h"
#include "platform/render/components.h"

#include <string>
#include <vector>

class selectNameAi : public pw::Component {
public:
    pw::Ref<pw::Transform> parentAi; // the same slots as eventLoadAi's
    bool isSelectName = false;
    bool isSelectMesh = false;
    std::vector<int> arrNameSelected;
    std::vector<int> arrMeshSelected;
    pw::Ref<pw::TextLabel3D> txtNameAi;
    pw::Ref<pw::Object> meshAi;

    void start() override;

    // The name list as the resource holds it: split at every line feed, nothing trimmed, so a final line
    // feed leaves an empty last entry.
    [[nodiscard]] static std::vector<std::string> splitNames(const std::string& text);
    // An index into a list of `count` names not in `taken`. Once every index is taken the list starts
    // over: `taken` is emptied first, so names repeat only after all of them were given out.
    [[nodiscard]] static int drawName(int count, std::vector<int>& taken);
};
