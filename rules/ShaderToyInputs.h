// The frame-level values that ShaderToy programs read, worked out apart from
// GL and from any clock or window: the frame counter of the playing event,
// the mouse over a picture in ShaderToy's convention, and the date.
#pragma once
#include <ctime>

struct Event;

// iFrame: 0 at the first frame of an event, one more at each later frame.
// Another event (or none) than at the last frame, or a beat that went back
// (a seek), starts the count again, so a shader's "iFrame == 0" set-up runs
// at each start. A paused frame counts like any other.
class EventFrameCounter {
public:
    // The number of the frame about to be drawn at beat, event playing.
    int advance(const Event* event, float beat);

private:
    const Event* event_ = nullptr;
    float beat_ = 0.0f;
    int frame_ = -1;
};

// iMouse for one picture. A hold starts when the button goes down over the
// picture and lasts until it is released, wherever the pointer goes. While
// held: xy is the pointer, z the x where the hold started, w its y on the
// first frame and -y afterwards. All zero while no hold is on.
class ShaderToyMouse {
public:
    // One frame: the button, whether the pointer is over the picture, and the
    // pointer in picture pixels with y growing upwards.
    void update(bool buttonDown, bool overPicture, float x, float y);
    void value(float mouse[4]) const;

private:
    bool wasDown_ = false;
    bool holding_ = false;
    bool firstFrame_ = false;
    float x_ = 0.0f, y_ = 0.0f, startX_ = 0.0f, startY_ = 0.0f;
};

// iDate from a local time and the fraction of its second: year, month from
// 0, day of the month, seconds since midnight.
void shaderToyDate(const std::tm& local, double fraction, float date[4]);

// The moment an export's iDate starts from: a calendar day (month 1 to 12)
// and seconds since its midnight, taken as given (no time zone).
struct ExportDate {
    int year = 2000;
    int month = 1;
    int day = 1;
    double seconds = 0.0;
};

// iDate that no clock reads, for pictures that must come out the same every
// time: start plus the music's seconds (nothing before start), carried over
// into the next days, months and years.
void fixedShaderToyDate(const ExportDate& start, float seconds, float date[4]);

// Days in a month of the proleptic Gregorian calendar.
int daysInMonth(int year, int month);
