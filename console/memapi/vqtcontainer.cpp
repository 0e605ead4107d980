// The table of record container kinds.
#include "console/memapi/vqtcontainer.h"

namespace NS_VqtContainer {

namespace {

// One row per container kind: the format word a container of that kind carries, the kind byte, and
// the class that sorts it as nesting (holds containers) or plain (holds data records).
struct KindRow
{
    std::uint16_t format;
    std::uint8_t kind;
    std::uint8_t kindClass;
};

constexpr std::uint8_t kClassNesting = 0xC0;
constexpr std::uint8_t kClassPlain = 0x40;
constexpr std::uint8_t kEndOfTable = 0xFF;

// Searched in order until the row whose kind is kEndOfTable. The three nesting kinds 0x00, 0x02
// and 0x03 carry format 0x0110, and every plain kind carries 0x0100. The lookups in this file read
// only the kind and class columns.
constexpr KindRow kKinds[] = {
    {0x0110, 0x00, kClassNesting}, {0x0110, 0x02, kClassNesting}, {0x0110, 0x03, kClassNesting},
    {0x0100, 0x10, kClassPlain},   {0x0100, 0x20, kClassPlain},   {0x0100, 0x31, kClassPlain},
    {0x0100, 0x32, kClassPlain},   {0x0100, 0x33, kClassPlain},   {0x0100, 0x34, kClassPlain},
    {0x0100, 0x35, kClassPlain},   {0x0100, 0x36, kClassPlain},   {0x0100, 0x37, kClassPlain},
    {0x0100, 0x38, kClassPlain},   {0x0100, 0x39, kClassPlain},   {0x0100, 0x3A, kClassPlain},
    {0x0100, 0x3B, kClassPlain},   {0x0100, 0x3C, kClassPlain},   {0x0100, 0x3D, kClassPlain},
    {0x0100, 0x41, kClassPlain},   {0x0100, 0x42, kClassPlain},   {0x0100, 0x43, kClassPlain},
    {0x0100, 0x44, kClassPlain},   {0x0100, 0x50, kClassPlain},   {0x0100, 0x60, kClassPlain},
    {0x0100, 0x70, kClassPlain},   {0x0100, 0xF0, kClassPlain},   {0x0100, 0xF1, kClassPlain},
    {0x0100, 0xF2, kClassPlain},   {0x0100, 0xF3, kClassPlain},   {0x0100, 0xF4, kClassPlain},
    {0, kEndOfTable, 0},
};
// A kind added or removed without changing this count fails the build, so the end row cannot be
// lost.
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == 30 + 1, "the kind table holds 30 kinds and its end row");

const KindRow *findKind(std::uint8_t kind)
{
    // The loop stops on the end row, so 0xFF can never be a kind: findKind(0xFF) returns null, and
    // so does any kind missing from the table.
    for (const KindRow *row = kKinds; row->kind != kEndOfTable; ++row) {
        if (row->kind == kind)
            return row;
    }
    return nullptr;
}

} // namespace

bool kindKnown(std::uint8_t kind)
{
    return findKind(kind) != nullptr;
}

bool kindNests(std::uint8_t kind)
{
    const KindRow *row = findKind(kind);
    return row && row->kindClass == kClassNesting;
}

} // namespace NS_VqtContainer
