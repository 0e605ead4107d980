// The note values of the console's display font (note codes 1 to 14): one table for the text helper and the image generator.
#pragma once

namespace NS_Widgets {

// A note of the display font: its length in ticks (48 to a quarter note), the plain note it is
// drawn from, and whether it is dotted (× 3/2) or a triplet (× 2/3).
enum class NoteBase { Breve, Whole, Half, Quarter, Eighth, Sixteenth, ThirtySecond };

struct NoteValue
{
    int ticks;
    NoteBase base;
    bool dotted;
    bool triplet;
};

// Index n = the note code's number (1 … 14); entry 0 is "no note".
inline constexpr NoteValue kNoteValues[15] = {
    {0, NoteBase::Quarter, false, false},       // 0: none
    {4, NoteBase::ThirtySecond, false, true},   // 1: 1/32 triplet
    {8, NoteBase::Sixteenth, false, true},      // 2: 1/16 triplet
    {12, NoteBase::Sixteenth, false, false},    // 3: 1/16
    {16, NoteBase::Eighth, false, true},        // 4: 1/8 triplet
    {18, NoteBase::Sixteenth, true, false},     // 5: dotted 1/16
    {24, NoteBase::Eighth, false, false},       // 6: 1/8
    {32, NoteBase::Quarter, false, true},       // 7: 1/4 triplet
    {36, NoteBase::Eighth, true, false},        // 8: dotted 1/8
    {48, NoteBase::Quarter, false, false},      // 9: 1/4
    {72, NoteBase::Quarter, true, false},       // 10: dotted 1/4
    {96, NoteBase::Half, false, false},         // 11: 1/2
    {144, NoteBase::Half, true, false},         // 12: dotted 1/2
    {192, NoteBase::Whole, false, false},       // 13: whole
    {384, NoteBase::Breve, false, false},       // 14: two wholes
};

inline constexpr int kFirstNote = 1;
inline constexpr int kLastNote = 14;

// Each length follows from its plain note, dot and triplet mark (48 ticks to a beat), so the
// symbol drawn for a code always stands for the console's length of that code.
constexpr int plainTicks(NoteBase base)
{
    return 384 >> static_cast<int>(base);
}
constexpr bool noteTableConsistent()
{
    for (int n = kFirstNote; n <= kLastNote; ++n) {
        const NoteValue &v = kNoteValues[n];
        int t = plainTicks(v.base);
        if (v.dotted)
            t = t * 3 / 2;
        if (v.triplet)
            t = t * 2 / 3;
        if (t != v.ticks)
            return false;
    }
    return true;
}
static_assert(noteTableConsistent());

} // namespace NS_Widgets
