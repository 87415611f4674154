// Frame counter, mouse and date of ShaderToy programs: plain arithmetic.
#include "rules/ShaderToyInputs.h"

int EventFrameCounter::advance(const Event* event, float beat) {
    // The negated comparison also restarts on a beat that is not a number, while an equal beat
    // counts on. The test on frame_ covers a first call with no event at beat 0, which matches the
    // initial fields.
    const bool restart = event != event_ || !(beat >= beat_) || frame_ < 0;
    frame_ = restart ? 0 : frame_ + 1;
    event_ = event;
    beat_ = beat;
    return frame_;
}

void ShaderToyMouse::update(bool buttonDown, bool overPicture, float x, float y) {
    // The press is the change from up to down, so it must be worked out before wasDown_ takes the
    // new state.
    const bool pressed = buttonDown && !wasDown_;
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
    // A press at y 40 reads 40 after the update that began the hold and -40 after each later one,
    // which is how a shader tells a click from a drag.
    mouse[3] = holding_ ? (firstFrame_ ? startY_ : -startY_) : 0.0f;
}

void shaderToyDate(const std::tm& local, double fraction, float date[4]) {
    date[0] = float(local.tm_year + 1900);
    date[1] = float(local.tm_mon);
    date[2] = float(local.tm_mday);
    date[3] = float(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction);
}

int daysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[(month - 1) % 12];
}

void fixedShaderToyDate(const ExportDate& start, float seconds, float date[4]) {
    // A time that is negative or not a number adds nothing to the start.
    double at = start.seconds + (seconds > 0.0f ? double(seconds) : 0.0);
    int year = start.year, month = start.month, day = start.day;
    // A day at a time: an export spans minutes, so this loop runs a few times.
    for (; at >= 86400.0; at -= 86400.0) {
        // From 31 December 2000 at 86390 seconds, 20 seconds more make 86410: day 32 becomes 1,
        // month 13 becomes 1 of 2001, and 10 seconds remain.
        if (++day <= daysInMonth(year, month)) continue;
        day = 1;
        if (++month > 12) month = 1, ++year;
    }
    date[0] = float(year);
    date[1] = float(month - 1);
    date[2] = float(day);
    date[3] = float(at);
}
