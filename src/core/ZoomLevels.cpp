/*
 * Steps a zoom percentage along the ascending table kZoomLevels by binary search, and turns stored
 * text back into a level, with kDefaultZoomLevel for text it does not accept.
 */
#include "core/ZoomLevels.h"

#include <algorithm>

namespace dorvanik {

int changedZoomLevel(int current, ZoomChange change)
{
    switch (change) {
    case ZoomChange::In: {
        // The first level strictly above current: 100 and 105 both give 110, while 300 finds none
        // and stays.
        const auto next = std::upper_bound(kZoomLevels.begin(), kZoomLevels.end(), current);
        return next == kZoomLevels.end() ? kZoomLevels.back() : *next;
    }
    case ZoomChange::Out: {
        // The first level not below current; the one before it is strictly smaller, so 105 gives
        // 100 and 100 gives 90.
        const auto next = std::lower_bound(kZoomLevels.begin(), kZoomLevels.end(), current);
        return next == kZoomLevels.begin() ? kZoomLevels.front() : *std::prev(next);
    }
    case ZoomChange::Reset:
        break;
    }
    return kDefaultZoomLevel;
}

int parseZoomLevel(const QString& stored)
{
    // Only plain digits: toInt() alone would take " 150", "+150" or "0150" too.
    if (stored.isEmpty() || stored.size() > 3 ||
        !std::all_of(stored.begin(), stored.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return kDefaultZoomLevel;
    }
    const int level = stored.toInt();
    if (stored.front() == u'0' ||
        std::find(kZoomLevels.begin(), kZoomLevels.end(), level) == kZoomLevels.end()) {
        return kDefaultZoomLevel;
    }
    return level;
}

} // namespace dorvanik
