#pragma once

#include <array>
#include <optional>

namespace quillet {

// The heights a wrapping text measured at its last few widths. A layout
// asks them again and again while it settles, at a handful of widths (its
// own and its row's size hints', the sheet's before and after it is
// docked, each with and without a scroll bar: six or so), and measuring
// lays the whole text out anew.
class MeasuredHeights {
public:
    std::optional<int> at(int width) const {
        for (const Known& known : _known)
            if (known.width == width) return known.height;
        return std::nullopt;
    }
    void keep(int width, int height) {
        _known[_next] = Known{width, height};
        _next = (_next + 1) % int(_known.size());
    }
    void clear() { _known.fill(Known{}); }

private:
    struct Known {
        int width = -1;
        int height = 0;
    };
    std::array<Known, 8> _known{};
    int _next = 0;
};

}  // namespace quillet
