// The factory basslines: 106 one-bar lines around A1 (MIDI 33), one sixteenth per step.
#include "processor/clip/Clip.h"

namespace nolvclip
{
namespace
{
// A one-letter alias keeps the step columns of the table narrow enough to line up. A rest is not
// 0: a 0 in the table is a played note, the A1 itself, and the other numbers are semitone offsets
// from it, so 12 is MIDI 33 + 12 = 45 and -5 is MIDI 33 - 5 = 28. The lines use offsets from -5 to
// 15, so kRest has to stay a value outside that span, and a new line must not use that value as an
// offset, or notes and rests could not be told apart.
constexpr int8_t R = kRest;

// Mask with a bit set for each listed step, so the table names steps rather than hex digits.
constexpr uint16_t at() { return 0; }
// Peels off the first step and calls itself on the rest until the pack is empty, where the
// overload without arguments ends the recursion with 0. That overload has to stay declared above
// this one: the arguments are plain ints, so the call in the body finds only what is already
// visible here. Steps count from 0, whereas the table's heading counts beats from 1, so step 4 is
// the first sixteenth of beat 2 and 15 is the last step of the bar. The order of the arguments
// does not matter, and a step listed twice still sets one bit.
template <typename... Steps>
constexpr uint16_t at (int step, Steps... more)
{
    // at (6, 14) gives 1 << 6 = 64, ORed with at (14) = 1 << 14 = 16384, which makes 16448 or
    // 0x4040. The OR is worked out in unsigned int, so the cast states the narrowing back to 16
    // bits openly. It also means that a step from 16 to 31 drops out without an error: at (16) is
    // 0x10000 before the cast and 0 after it, so that accent or slide would just be absent. A
    // negative step, or one as large as the width of unsigned int, is an undefined shift. Keep the
    // listed steps within 0 to 15.
    return (uint16_t) ((1u << step) | at (more...));
}
} // namespace

// clang-format off
const ClipPattern kClipPatterns[kNumClipPatterns] = {
    //  name                 steps: 1 . . .  2 . . .  3 . . .  4 . . .                      accents              slides
    { "Afterhour Roll",   {  R,  0,  0,  0,   R,  0,  0,  0,   R,  0,  0,  0,   R,  0,  0,  0 }, at (1, 7, 9, 15),   at() },
    { "Roll & Lift",      {  R,  0,  0,  0,   R,  0,  0,  0,   R,  0,  0,  0,   R,  0,  0, 12 }, at(),               at() },
    { "Octave Roll",      {  R,  0,  0,  0,   R,  0,  0, 12,   R,  0,  0,  0,   R,  0,  0, 12 }, at (1, 7, 9, 15),   at (6, 14) },
    { "Third Roll",       {  R,  0,  0,  0,   R,  0,  0,  3,   R,  0,  0,  0,   R,  3,  3,  0 }, at(),               at() },
    { "Fifth Roll",       {  R,  0,  0,  0,   R,  0,  0,  7,   R,  0,  0,  0,   R,  7,  7,  0 }, at(),               at() },
    { "Minor Lift Roll",  {  R,  0,  0,  0,   R,  0,  0,  0,   R,  0,  0,  0,   R,  3,  5,  7 }, at(),               at() },
    { "Seventh Roll",     {  R,  0,  0,  0,   R,  0,  0, 10,   R,  0,  0,  0,   R,  0, 10, 12 }, at(),               at() },
    { "Rising Roll",      {  R,  0,  0,  0,   R,  3,  3,  3,   R,  5,  5,  5,   R,  7,  7,  7 }, at (5, 9, 13),      at() },
    { "Falling Roll",     {  R, 12, 12, 12,   R, 10, 10, 10,   R,  7,  7,  7,   R,  3,  3,  3 }, at(),               at() },
    { "Roll Turnaround",  {  R,  0,  0,  0,   R,  0,  0,  0,   R,  0,  0,  0,   R, -5, -2, -1 }, at(),               at (14, 15) },

    { "Warehouse Pump",   {  R,  R,  0,  R,   R,  R,  0,  R,   R,  R,  0,  R,   R,  R,  0,  R }, at (2, 10),         at() },
    { "Pump Octave",      {  R,  R,  0,  R,   R,  R, 12,  R,   R,  R,  0,  R,   R,  R, 12,  R }, at(),               at() },
    { "Pump Climb",       {  R,  R,  0,  R,   R,  R,  3,  R,   R,  R,  5,  R,   R,  R,  7,  R }, at (14),            at() },
    { "Pump Fifth",       {  R,  R,  0,  R,   R,  R,  0,  R,   R,  R,  7,  R,   R,  R,  7,  R }, at(),               at() },
    { "Pump Minor",       {  R,  R,  0,  R,   R,  R,  3,  R,   R,  R,  0,  R,   R,  R, 10,  R }, at(),               at() },
    { "Pump Low G",       {  R,  R,  0,  R,   R,  R,  0,  R,   R,  R, -2,  R,   R,  R, -2,  R }, at(),               at() },
    { "Pump Walkdown",    {  R,  R, 12,  R,   R,  R, 10,  R,   R,  R,  7,  R,   R,  R,  5,  R }, at(),               at() },
    { "Pump Walkup",      {  R,  R,  0,  R,   R,  R,  2,  R,   R,  R,  3,  R,   R,  R,  5,  R }, at(),               at() },
    { "Pump Push",        {  R,  R,  0,  0,   R,  R,  0,  R,   R,  R,  0,  0,   R,  R,  0,  R }, at (2, 10),         at() },
    { "Pump & Fall",      {  R,  R,  0,  R,   R,  R,  0,  R,   R,  R,  0,  R,   R, 12,  7,  5 }, at(),               at (13, 14) },

    { "Classic Bounce",   {  0,  R, 12,  R,   0,  R, 12,  R,   0,  R, 12,  R,   0,  R, 12,  R }, at(),               at() },
    { "Bounce 16",        {  0, 12,  0, 12,   0, 12,  0, 12,   0, 12,  0, 12,   0, 12,  0, 12 }, at (0, 4, 8, 12),   at (3, 9, 14) },
    { "Lazy Bounce",      {  0,  R,  R,  R,   R,  R, 12,  R,   0,  R,  R,  R,   R,  R, 12,  R }, at(),               at() },
    { "Bounce & Third",   {  0,  R, 12,  R,   0,  R, 12,  R,   3,  R, 15,  R,   3,  R, 15,  R }, at (0, 8),          at (6) },
    { "Bounce Down G",    {  0,  R, 12,  R,   0,  R, 12,  R,  -2,  R, 10,  R,  -2,  R, 10,  R }, at(),               at() },
    { "Triplet Feel",     {  0,  R,  R, 12,   R,  R,  0,  R,   R, 12,  R,  R,   0,  R,  R,  R }, at(),               at() },
    { "Dotted Bounce",    {  0,  R,  R, 12,   0,  R,  R, 12,   0,  R,  R, 12,   0,  R,  R, 12 }, at(),               at() },
    { "High Bounce",      { 12,  R, 15,  R,  12,  R, 15,  R,  12,  R, 15,  R,  10,  R, 12,  R }, at(),               at() },
    { "Double Up",        {  0,  0,  R,  R,  12, 12,  R,  R,   0,  0,  R,  R,  12, 12,  R,  R }, at (0, 4, 8, 12),   at() },
    { "Bounce Fill",      {  0,  R, 12,  R,   0,  R, 12,  R,   0,  R, 12,  R,   0, 12, 10,  7 }, at(),               at() },

    { "Deep Fifth",       {  0,  R,  R,  R,   R,  R,  0,  R,  -5,  R,  R,  R,   R,  R, -5,  R }, at(),               at() },
    { "Fifth & Back",     {  0,  R,  R,  7,   R,  R,  0,  R,   0,  R,  R,  7,   R,  R,  0,  R }, at(),               at() },
    { "Fifth Roll 16",    {  0,  0,  0,  7,   0,  0,  0,  7,   0,  0,  0,  7,   0,  0,  7,  7 }, at (3, 7, 11),      at() },
    { "Low Five",         {  0,  R,  R,  0,   R,  R, -5,  R,   0,  R,  R,  0,   R,  R, -5,  R }, at(),               at() },
    { "Fifth Climb",      {  0,  R,  7,  R,   2,  R,  9,  R,   3,  R, 10,  R,   5,  R, 12,  R }, at(),               at() },
    { "Fifth Pump",       {  0,  R,  7,  R,   R,  R,  7,  R,   0,  R,  7,  R,   R,  7,  7,  R }, at (2, 6, 10, 14),  at() },
    { "Andalusia",        {  0,  R,  7,  R,  -2,  R,  5,  R,  -4,  R,  3,  R,  -5,  R,  0,  R }, at(),               at() },
    { "Fifth Gallop",     {  0,  0,  7,  R,   0,  0,  7,  R,   0,  0,  7,  R,   0,  0,  7,  R }, at (0, 8),          at() },
    { "Fifth Offset",     {  R,  0,  R,  7,   R,  0,  R,  7,   R,  0,  R,  7,   R,  0,  R,  7 }, at(),               at() },
    { "Wide Fifth",       {  0,  R, -5,  R,  14,  R, 12,  R,   0,  R, -5,  R,   7,  R, 14,  R }, at(),               at() },

    { "Am Arp Up",        {  0,  R,  3,  R,   7,  R, 12,  R,   0,  R,  3,  R,   7,  R, 12,  R }, at(),               at() },
    { "Am Arp Down",      { 12,  R,  7,  R,   3,  R,  0,  R,  12,  R,  7,  R,   3,  R,  0,  R }, at(),               at() },
    { "Arp Up 16",        {  0,  3,  7, 12,   0,  3,  7, 12,   0,  3,  7, 12,   0,  3,  7, 12 }, at(),               at() },
    { "Arp Up-Down",      {  0,  3,  7, 12,  15, 12,  7,  3,   0,  3,  7, 12,  15, 12,  7,  3 }, at(),               at (3, 11) },
    { "Arp Wide",         { -5,  R,  0,  R,   7,  R, 15,  R,  -5,  R,  0,  R,  12,  R,  7,  R }, at(),               at() },
    { "Arp Sus",          {  0,  R,  5,  R,   7,  R, 12,  R,   0,  R,  5,  R,   7,  R,  5,  R }, at(),               at() },
    { "Arp Sparse",       {  0,  R,  R,  7,   R,  R, 12,  R,   R,  R,  3,  R,   R,  R,  R,  R }, at(),               at() },
    { "Broken Arp",       {  0,  R,  7,  3,   R, 12,  7,  R,   0,  R,  7,  3,   R, 15, 12,  R }, at(),               at() },
    { "Arp & Rest",       {  0,  3,  7, 12,   R,  R,  R,  R,   0,  3,  7, 12,   R,  R,  R,  R }, at(),               at() },
    { "Night Arp",        {  0,  R,  R,  3,   R,  R,  7,  R,  10,  R,  R,  7,   R,  R,  3,  R }, at(),               at() },

    { "Tulum Walk",       {  0,  R,  0,  3,   R,  5,  R,  7,   R,  7,  5,  R,   3,  R,  0,  R }, at(),               at() },
    { "Minor Walk",       {  0,  R,  2,  R,   3,  R,  5,  R,   7,  R,  5,  R,   3,  R,  2,  R }, at(),               at() },
    { "Walk & Skip",      {  0,  R,  2,  3,   R,  5,  R,  7,   0,  R,  2,  3,   R,  5, 12,  R }, at(),               at() },
    { "Aegean Line",      {  0,  R,  1,  R,   0,  R, -2,  R,   0,  R,  1,  3,   R,  1,  0,  R }, at(),               at (2, 13) },
    { "Dusk Melody",      {  0,  R,  R,  3,   R,  R,  5,  R,   7,  R,  R,  8,   R,  R,  7,  R }, at(),               at() },
    { "Moonline",         {  0,  R,  R,  R,   7,  R,  R, 10,   R,  R, 12,  R,   R, 10,  7,  R }, at(),               at() },
    { "Sirocco",          {  0,  R,  1,  4,   R,  5,  R,  4,   1,  R,  0,  R,  -1,  R,  0,  R }, at (0),            at (3, 7) },
    { "Cliffside",        {  0,  R,  R, 12,   R,  R, -5,  R,   R,  R,  7,  R,  15,  R,  R,  R }, at(),               at() },
    { "Ivory Steps",      {  0,  2,  3,  R,   5,  3,  2,  R,   0,  2,  3,  5,   7,  R,  5,  R }, at(),               at() },
    { "Caldera",          {  0,  R,  R, -5,   R,  R, -2,  R,   0,  R,  R, -5,   R, -4, -5,  R }, at(),               at (13) },

    { "Sync Stab",        {  R,  R,  R,  0,   R,  R,  0,  R,   R,  R,  R,  0,   R,  R,  0,  R }, at(),               at() },
    { "Push Stab",        {  R,  R,  R,  R,   R,  R,  R,  0,   R,  R,  R,  R,   R,  R,  R,  0 }, at(),               at() },
    { "Low G Stab",       {  R,  R,  R, -2,   R,  R, -2,  R,   R,  R,  R,  0,   R,  R,  0,  R }, at(),               at() },
    { "Broken Pump",      {  R,  R,  0,  R,   R,  R,  R,  0,   R,  R,  0,  R,   R,  0,  R,  R }, at(),               at() },
    { "Displaced",        {  R,  0,  R,  R,   0,  R,  R,  0,   R,  R,  0,  R,   R,  0,  R,  R }, at(),               at() },
    { "Stab & Return",    {  0,  R,  R, 12,   R,  R,  R,  R,   0,  R,  R,  R,   R,  R,  R,  R }, at(),               at() },
    { "Clave Bass",       {  0,  R,  R,  0,   R,  R,  0,  R,   R,  R,  7,  R,   0,  R,  R,  R }, at(),               at() },
    { "Off Grid",         {  R,  0,  R,  R,   R,  R,  7,  R,   R,  R,  R,  0,   R,  R,  R, 12 }, at(),               at() },
    { "Tension Stab",     {  R,  R,  0,  R,   R,  R,  R,  6,   R,  R,  0,  R,   R,  R,  R,  6 }, at (7, 15),         at() },
    { "Late Night",       {  R,  R,  R,  0,   R,  R,  R,  R,   R,  R,  R,  3,   R,  R, -2,  R }, at(),               at() },

    { "Machine Drive",    {  0,  0,  0,  0,   0,  0,  0,  0,   0,  0,  0,  0,   0,  0,  0,  0 }, at (0, 6, 9, 14),   at() },
    { "Drive Fifths",     {  0,  0,  0,  0,   7,  7,  7,  7,   0,  0,  0,  0,   7,  7,  7,  7 }, at(),               at() },
    { "Drive Octaves",    {  0,  0, 12,  0,   0,  0, 12,  0,   0,  0, 12,  0,   0, 12,  0, 12 }, at(),               at() },
    { "Drive & Dip",      {  0,  0,  0,  0,   0,  0,  0,  0,   0,  0,  0,  0,  -2, -2, -5, -5 }, at(),               at() },
    { "Drive Minor",      {  0,  0,  0,  0,   0,  0,  0,  0,   3,  3,  3,  3,  -2, -2, -2, -2 }, at(),               at() },
    { "Gallop Drive",     {  0,  R,  0,  0,   0,  R,  0,  0,   0,  R,  0,  0,   0,  R,  7,  7 }, at (0, 4, 8, 12),   at() },
    { "Drive Build",      {  0,  R,  R,  R,   0,  R,  0,  R,   0,  0,  0,  R,   0,  0,  0,  0 }, at(),               at() },
    { "Drive Lift",       {  0,  0,  0,  0,   0,  0,  0,  0,   0,  0,  0,  0,  12, 12, 12, 12 }, at(),               at() },
    { "Relentless",       {  0,  0,  0, -2,   0,  0,  0, -2,   0,  0,  0, -2,   0,  0,  0,  3 }, at (2, 6, 10, 14),  at() },
    { "Drive Turn",       {  0,  0,  0,  0,   0,  0,  0,  0,   0,  0,  0,  0,   3,  2,  0, -2 }, at(),               at() },

    { "Call Response",    {  0,  R,  3,  5,   R,  R,  R,  R,   7,  R,  5,  3,   R,  R,  R,  R }, at(),               at() },
    { "Question Mark",    {  0,  R,  R,  R,   0,  R,  R,  3,   R,  R,  5,  R,   7,  R, 10,  R }, at(),               at() },
    { "Echo Answer",      {  0,  R,  3,  R,   R,  R,  R,  R,  12,  R, 15,  R,   R,  R,  R,  R }, at(),               at() },
    { "Deep Reply",       { 12,  R, 10,  R,   7,  R,  R,  R,  -5,  R, -2,  R,   0,  R,  R,  R }, at(),               at() },
    { "Verse Chorus",     {  0,  R,  0,  R,   0,  R,  0,  R,   8,  R,  8,  R,  10,  R, 10,  R }, at(),               at() },
    { "Mirror Line",      {  0,  R,  3,  5,   7,  R, 10,  R,   R, 10,  R,  7,   5,  3,  R,  0 }, at(),               at() },
    { "Half & Half",      {  0,  0,  0,  0,   0,  0,  0,  0,   R,  R, 12,  R,   R,  R, 12,  R }, at(),               at() },
    { "Trade Fours",      {  0,  3,  0,  R,  12,  R, 12,  R,   0,  3,  0,  R,   7,  R, 10,  R }, at(),               at() },
    { "Skyline",          {  0,  R, 12,  R,   5,  R, 15,  R,   3,  R, 12,  R,   7,  R, 14,  R }, at(),               at() },
    { "Duologue",         {  0,  R,  R, 12,   R,  R, -2,  R,   R, 10,  R,  R,   0,  R,  R, 12 }, at(),               at() },

    { "Deep One",         {  0,  R,  R,  R,   R,  R,  R,  R,   0,  R,  R,  R,   R,  R,  R,  R }, at (0),             at() },
    { "Deep Two",         {  0,  R,  R,  R,   R,  R,  R,  R,  -5,  R,  R,  R,   R,  R,  R,  R }, at(),               at() },
    { "Sub Drop",         { 12,  R,  R,  R,   7,  R,  R,  R,   0,  R,  R,  R,  -5,  R,  R,  R }, at(),               at() },
    { "Slow Rise",        {  0,  R,  R,  R,   2,  R,  R,  R,   3,  R,  R,  R,   5,  R,  R,  R }, at(),               at (0, 4, 8) },
    { "Heartbeat",        {  0,  0,  R,  R,   R,  R,  R,  R,   0,  0,  R,  R,   R,  R,  R,  R }, at(),               at() },
    { "Deep Swell",       {  0,  R,  R,  R,   R,  R,  R,  R,   R,  R,  0,  R,   R,  R,  0,  R }, at(),               at() },
    { "Patience",         {  0,  R,  R,  R,   R,  R,  R,  R,   R,  R,  R,  R,   R,  R,  R,  0 }, at(),               at() },
    { "Fog Light",        {  0,  R,  R,  R,   R,  R,  7,  R,   R,  R,  R,  R,   3,  R,  R,  R }, at(),               at() },
    { "Undertow",         {  0,  R,  R, -2,   R,  R, -5,  R,   R,  R,  R,  R,  -4,  R, -5,  R }, at(),               at() },
    { "Abyss",            { -5,  R,  R,  R,   R,  R,  R,  R,   R,  R, -5,  R,   R,  R,  R,  R }, at(),               at() },

    { "Meridian",         {  0,  R,  7,  0,   R,  7,  0,  R,  10,  R,  7,  0,   R, 12,  7,  R }, at(),               at() },
    { "Corridor",         {  0,  R,  0,  2,   0,  R,  0,  3,   0,  R,  0,  2,   0,  R,  0, -2 }, at(),               at() },
    { "Oracle",           {  0,  0, 12,  0,   0, 10,  0,  0,   0,  0, 12,  0,   7,  0, 10,  R }, at (0, 2, 8, 10, 12), at (4, 9, 13) },
    { "Titan",            {  0,  0,  R,  0,   0,  R,  0,  R,  -5, -5,  R, -5,  -2,  R, -2,  R }, at(),               at() },
    { "Doctrine",         {  0,  R,  0,  R,   0,  R,  0,  R,   5,  R,  5,  R,   7,  R,  7,  R }, at(),               at() },
    { "Nectar",           {  0,  0,  0,  R,   0,  0,  R,  0,   0,  0,  R,  0,   0,  0,  0,  R }, at(),               at() },
};
// clang-format on
} // namespace nolvclip
