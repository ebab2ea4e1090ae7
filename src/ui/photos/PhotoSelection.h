#pragma once

#include <optional>

// Which photo of a vehicle's album the viewer shows: a position in the album's order, oldest first. With the rules
// that move it.
struct PhotoSelection {
    int index = 0;

    // One step forwards or backwards, wrapping at both ends; unchanged with fewer than two photos.
    static int stepped(int index, int step, int count)
    {
        if (count < 2)
            return index;
        return ((index + step) % count + count) % count;
    }

    // After the shown photo was deleted: the photo that took its place, or the new last one; nothing when none is
    // left and the viewer closes.
    static std::optional<int> afterDeletion(int index, int remaining)
    {
        if (remaining <= 0)
            return std::nullopt;
        return index < remaining - 1 ? index : remaining - 1;
    }

    friend bool operator==(const PhotoSelection&, const PhotoSelection&) = default;
};
