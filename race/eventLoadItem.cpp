#include "race/eventLoadItem.h"

#include "platform/core/resources.h"

#include <algorithm>

using namespace pw;

void eventLoadItem::start() { loadItem(); }

void eventLoadItem::loadItem() {
    listSavePosItem.clear();
    Transform* anchors = Item.get();
    if (!anchors) return;
    const int count = anchors->childCount();
    while (countItem < count) {
        // A uniform draw among the anchors not used yet: the same order a redraw on every used index gives,
        // without a loop whose length is left to chance.
        std::vector<int> free;
        for (int i = 0; i < count; ++i)
            if (std::find(listSavePosItem.begin(), listSavePosItem.end(), i) == listSavePosItem.end())
                free.push_back(i);
        countRdItem = free[static_cast<std::size_t>(Random::range(0, static_cast<int>(free.size())))];
        parentItem = Ref<Transform>(anchors->child(countRdItem));
        listSavePosItem.push_back(countRdItem);
        const std::string& kind = countItem < countItemBoxing ? prbItemBoxing : prbItemSpeed;
        engine().resources().instantiate(kind, parentItem.get());
        ++countItem;
    }
}
