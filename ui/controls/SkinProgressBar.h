#pragma once
// A progress bar: an empty track, a filled track shown up to the position, and a fill strip that
// glides across the filled part on timer kProgressTimer.
#include <cstdint>

#include "ui/host/SkinControl.h"

namespace ui {

inline constexpr std::uint32_t kProgressTimer = 0x2000;
inline constexpr std::uint32_t kProgressTimerMs = 20;
// The strip enters at this column of the bar.
inline constexpr int kProgressStripX = 6;

class SkinProgressBar : public SkinControl {
public:
    explicit SkinProgressBar(const ControlSpec& desc) : SkinControl(desc) {}

    // Returns the previous position. An equal position returns at once; anything from 100 up,
    // and any negative value, shows a full bar.
    int SetPosition(int position);
    // which 0: the empty track, 1: the filled track (made on first use); any other value only
    // redraws.
    void SetTrackImage(const Image& face, int which);
    // Replaces the fill strip; a range below 1 means the bar's width. Starts the glide timer.
    void SetFill(const Image& strip, int start, int range);

    void Update() override;

    int position() const { return position_; }
    int stripOffset() const { return offset_; }
    const Image& face(int which) const { return which == 0 ? face0_ : face1_; }

protected:
    platform::LRESULT OnTimer(std::uint32_t id) override;

private:
    int position_ = 0;
    Image face0_; // the empty track
    Image face1_; // the filled track
    Image strip_;
    int stripStart_ = 0; // kept; the strip always enters at kProgressStripX
    int stripRange_ = 0;
    int offset_ = 0;
};

} // namespace ui
