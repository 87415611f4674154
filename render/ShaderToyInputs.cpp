// Frame counter, mouse and date of ShaderToy programs: plain arithmetic.
#include "render/ShaderToyInputs.h"

// Derives ShaderToy's frame, mouse and date inputs; the counter and the mouse compare each call
// with the last, so extra calls in a frame would skew them.
int EventFrameCounter::advance(const Event* event, float beat) {
    // The negated comparison also restarts on a NaN beat; an unchanged beat keeps counting.
    const bool restart = event != event_ || !(beat >= beat_) || frame_ < 0;
    frame_ = restart ? 0 : frame_ + 1;
    event_ = event;
    beat_ = beat;
    return frame_;
}

void ShaderToyMouse::update(bool buttonDown, bool overPicture, float x, float y) {
    const bool pressed = buttonDown && !wasDown_;
    // Stored before the early returns, so a press off the picture is used up.
    wasDown_ = buttonDown;
    if (!buttonDown) {
        holding_ = false;
        return;
    }
    if (holding_) {
        firstFrame_ = false;
    } else {
        // A button pressed elsewhere and moved onto the picture starts nothing.
        if (!pressed || !overPicture) return;
        holding_ = true;
        firstFrame_ = true;
        startX_ = x;
        startY_ = y;
    }
    x_ = x;
    y_ = y;
}

void ShaderToyMouse::value(float mouse[4]) const {
    mouse[0] = holding_ ? x_ : 0.0f;
    mouse[1] = holding_ ? y_ : 0.0f;
    mouse[2] = holding_ ? startX_ : 0.0f;
    // A press at y 40 gives 40 until the next update with the button held, then -40.
    mouse[3] = holding_ ? (firstFrame_ ? startY_ : -startY_) : 0.0f;
}

void shaderToyDate(const std::tm& local, double fraction, float date[4]) {
    date[0] = float(local.tm_year + 1900);
    date[1] = float(local.tm_mon);
    date[2] = float(local.tm_mday);
    date[3] = float(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction);
}

void fixedShaderToyDate(float seconds, float date[4]) {
    date[0] = 2000.0f;
    date[1] = 0.0f;
    date[2] = 1.0f;
    // Negative and NaN seconds both become 0.
    date[3] = seconds > 0.0f ? seconds : 0.0f;
}
