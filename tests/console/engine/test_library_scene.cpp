// Scene entry attributes on the current scene, on stored scenes and on records in caller buffers.
#include "test_library_fixture.h"

using namespace libtest;
using namespace NS_LibraryStore;

namespace {

class SceneAttributes : public LibraryFixture
{
protected:
    // Every test here starts with scene 5 stored.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        storeScene(5, 5);
    }
};

TEST_F(SceneAttributes, CommentOfAStoredScene)
{
    recordEvents();
    // A raw pointer to the stored record; the comment is the 32 bytes from offset 44.
    const std::uint8_t *r = scenes().GetAddress(5);
    // A 7-character text is padded with spaces to the 32-byte field. The checksum is renewed and
    // one comment event names entry 5.
    ASSERT_EQ(scenes().SetComment(5, "Balcony", 7, 0x1FFF), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(r + 44), 32), "Balcony" + std::string(25, ' '));
    EXPECT_TRUE(scenes().HasValidData(5, true)) << "checksum renewed";
    ASSERT_EQ(testmap::EventLog::of(kEvComment).size(), 1u);
    EXPECT_EQ(testmap::EventLog::of(kEvComment)[0].element, 5u);
    char out[33];
    ASSERT_EQ(scenes().GetComment(5, out), 0);
    EXPECT_EQ(std::string(out), "Balcony" + std::string(25, ' '));
    EXPECT_EQ(mixer()->GetSceneAlternativeAddress(), mixer()->GetSceneBase()) << "elements point back";
    // The current scene is untouched.
    ASSERT_EQ(scenes().GetComment(0xFFFF, out), 0);
    EXPECT_NE(std::string(out).substr(0, 7), "Balcony");
    // A length of 33 is longer than the 32-byte field and is refused with -1.
    EXPECT_EQ(scenes().SetComment(5, "x", 33, 0x1FFF), -1);
}

TEST_F(SceneAttributes, LinksAndTheirLimits)
{
    recordEvents();
    // In-patch numbers go up to 100; 101 is refused.
    EXPECT_EQ(scenes().SetInPatch(5, 101, true, 0x1FFF), -1);
    ASSERT_EQ(scenes().SetInPatch(5, 100, true, 0x1FFF), 0);
    std::uint16_t n = 0;
    bool on = false;
    ASSERT_EQ(scenes().GetInPatch(5, &n, &on), 0);
    EXPECT_EQ(n, 100);
    EXPECT_TRUE(on);
    const std::uint8_t *r = scenes().GetAddress(5);
    // The on flag is bit 0 of byte 271 and the number is byte 272.
    EXPECT_EQ(r[271] & 1, 1);
    EXPECT_EQ(r[272], 100);
    // The in-patch event carries the on flag in param and the patch number in channel.
    const CallbackParams ev = testmap::EventLog::of(kEvInPatch).at(0);
    EXPECT_EQ(ev.param, 1u);
    EXPECT_EQ(ev.channel, 100u);
    // HA links allow up to 200.
    EXPECT_EQ(scenes().SetHALink(5, 201, true, 0x1FFF), -1);
    EXPECT_EQ(scenes().SetHALink(5, 200, false, 0x1FFF), 0);
    // Scene 0 refuses writes with -1 but can still be read. An empty scene gives -3, and so does a
    // library other than the scene store.
    EXPECT_EQ(scenes().SetInPatch(0, 3, true, 0x1FFF), -1) << "scene 0 is read only";
    EXPECT_EQ(scenes().GetInPatch(0, &n, &on), 0);
    EXPECT_EQ(scenes().SetInPatch(6, 3, true, 0x1FFF), -3) << "empty scene";
    EXPECT_EQ(lib(5).SetInPatch(41, 3, true, 0x1FFF), -3) << "not the scene store";
}

TEST_F(SceneAttributes, CurrentSceneChangesWithoutEvents)
{
    recordEvents();
    // Writing the current scene (0xFFFF) raises no event and leaves scene 5's stored out-patch at
    // 0.
    ASSERT_EQ(scenes().SetOutPatch(0xFFFF, 7, true, 0x1FFF), 0);
    std::uint16_t n = 0;
    bool on = false;
    ASSERT_EQ(scenes().GetOutPatch(0xFFFF, &n, &on), 0);
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(testmap::EventLog::of(kEvOutPatch).empty());
    ASSERT_EQ(scenes().GetOutPatch(5, &n, &on), 0);
    EXPECT_EQ(n, 0) << "stored scene unchanged";
}

TEST_F(SceneAttributes, DateTimeGpiRemoteAndRecallSafe)
{
    recordEvents();
    // Six date and time bytes, stored unchanged at offsets 76 to 81 of the record.
    const DateTimeRecord dt{{26, 11, 13, 6, 30, 15}};
    ASSERT_EQ(scenes().SetDateTime(5, dt, 0x1FFF), 0);
    const std::uint8_t *r = scenes().GetAddress(5);
    EXPECT_EQ(std::vector<std::uint8_t>(r + 76, r + 82), std::vector<std::uint8_t>(dt.b, dt.b + 6));
    const CallbackParams ev = testmap::EventLog::of(kEvDateTime).at(0);
    // The event packs the first three bytes into param and the last three into channel, high byte
    // first; 26, 11, 13 gives 0x1A0B0D.
    EXPECT_EQ(ev.param, (26u << 16) | (11u << 8) | 13u);
    EXPECT_EQ(ev.channel, (6u << 16) | (30u << 8) | 15u);
    DateTimeRecord back{};
    ASSERT_EQ(scenes().GetDateTime(5, &back), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(back.b, back.b + 6), std::vector<std::uint8_t>(dt.b, dt.b + 6));
    // Scene 0 takes its date into the current scene.
    ASSERT_EQ(scenes().SetDateTime(0, dt, 0x1FFF), 0);
    ASSERT_EQ(scenes().GetDateTime(0xFFFF, &back), 0);
    EXPECT_EQ(back.b[0], 26);

    // GPI index 12 is refused and 3 is accepted; each value is stored at byte 324 plus the index.
    EXPECT_EQ(scenes().SetGPIOutControl(5, 12, 0, 0x1FFF), -1);
    ASSERT_EQ(scenes().SetGPIOutControl(5, 3, 1, 0x1FFF), 0);
    EXPECT_EQ(r[324 + 3], 1);
    std::uint16_t v = 0;
    ASSERT_EQ(scenes().GetGPIOutControl(5, 3, &v), 0);
    EXPECT_EQ(v, 1);

    // The two transport values go to bytes 336 and 337.
    ASSERT_EQ(scenes().SetRemoteTransport(5, 1, 2, 0x1FFF), 0);
    EXPECT_EQ(r[336], 1);
    EXPECT_EQ(r[337], 2);

    // Recall safe master is bit 0 of byte 85. Because the write to scene 0 is refused, only one
    // recall-safe event is logged, and scene 5's checksum stays valid after all these writes.
    ASSERT_EQ(scenes().SetRecallSafeMaster(5, true, 0x1FFF), 0);
    EXPECT_EQ(r[85] & 1, 1);
    bool on = false, mode = true;
    ASSERT_EQ(scenes().GetRecallSafeMaster(5, &on, &mode), 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(scenes().SetRecallSafeMaster(0, true, 0x1FFF), -1);
    ASSERT_EQ(scenes().GetRecallSafeMaster(0, &on), 0);
    EXPECT_FALSE(on) << "scene 0 answers the default";
    EXPECT_TRUE(scenes().HasValidData(5, true));
    EXPECT_EQ(testmap::EventLog::of(kEvRecallSafeMaster).size(), 1u);
}

TEST_F(SceneAttributes, MidiMessage)
{
    // Twenty 16-bit words, 0x90 to 0xA3.
    std::uint16_t words[20];
    for (std::uint16_t i = 0; i < 20; ++i)
        words[i] = std::uint16_t(0x90 + i);
    recordEvents();
    ASSERT_EQ(scenes().SetMIDIMessage(5, words, true, 0x1FFF), 0);
    const std::uint8_t *r = scenes().GetAddress(5);
    // The words are stored as 16-bit items from byte 284, two bytes each, so the last one is at
    // 284 + 38. The send flag is bit 0 of byte 282, and the event's param of 40 equals 20 words
    // times 2 bytes.
    EXPECT_EQ(NS_Utilities::getItem16(r + 284), 0x90);
    EXPECT_EQ(NS_Utilities::getItem16(r + 284 + 38), 0x90 + 19);
    EXPECT_EQ(r[282] & 1, 1);
    EXPECT_EQ(testmap::EventLog::of(kEvMIDIMessage).at(0).param, 40u);
    std::uint16_t back[20] = {};
    bool tx = false;
    ASSERT_EQ(scenes().GetMIDIMessage(5, back, &tx), 0);
    EXPECT_EQ(back[7], 0x97);
    EXPECT_TRUE(tx);
}

TEST_F(SceneAttributes, BufferFormsWorkOnACallersRecord)
{
    // A copy of scene 5's record; the buffer forms change only this copy, never the stored entry.
    std::vector<std::uint8_t> rec(scenes().GetAddress(5), scenes().GetAddress(5) + 14476);
    ASSERT_EQ(scenes().SetBufferComment(rec.data(), "Buffer", 6), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(rec.data() + 44), 6), "Buffer");
    // The last 4 bytes, at offset 14472, hold the checksum of the 14476-byte record, and the
    // buffer write renews it.
    EXPECT_EQ(NS_Utilities::getItem32(rec.data() + 14472), mem_CalcCheckSumLong(rec.data(), 14476));
    EXPECT_NE(std::string(reinterpret_cast<const char *>(scenes().GetAddress(5) + 44), 6), "Buffer");
    rec[14475] ^= 1; // a wrong checksum does not hide the text
    char out[33];
    ASSERT_EQ(scenes().GetBufferComment(rec.data(), out), 0);
    EXPECT_EQ(std::string(out).substr(0, 6), "Buffer");
    // The in-patch works on the caller's copy too and reads back through the buffer form.
    ASSERT_EQ(scenes().SetBufferInPatch(rec.data(), 42, true), 0);
    std::uint16_t n = 0;
    bool on = false;
    ASSERT_EQ(scenes().GetBufferInPatch(rec.data(), &n, &on), 0);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(mixer()->GetSceneAlternativeAddress(), mixer()->GetSceneBase());
}

// Element reads and writes can be pointed at a stored scene's contents (its record past the
// 20-byte header), found through the scene store's sort table; presets lie in their image.
TEST_F(SceneAttributes, ElementsPointAtAStoredScene)
{
    // Scene 12 is stored with fader 300 while the live fader is 100. Pointing the fader element at
    // scene 12 makes reads return 300, and going back to the base address gives 100.
    storeScene(12, 300);
    setFader(0, 100);
    CElement *e = el(NS_LibMap::kInputFader);
    ASSERT_EQ(e->SetSceneAlternativeAddressForScene(12), 0);
    EXPECT_EQ(e->GetSceneAlternativeAddress(), scenes().GetAddress(12) + 20);
    EXPECT_EQ(fader(0), 300);
    e->SetSceneAlternativeAddress(e->GetSceneBaseAddress());
    EXPECT_EQ(fader(0), 100);

    // After a cut at 5 the entry numbered 11 is the record stored as 12.
    std::uint8_t *const stored12 = scenes().GetAddress(12);
    // A cut at 5 moves later entries down by one number, so the address lookup follows the sort
    // table rather than a fixed slot per number.
    ASSERT_EQ(scenes().EditCut(5, true, 0x1FFF), 0);
    ASSERT_EQ(scenes().GetAddress(11), stored12);
    ASSERT_EQ(e->SetPreviewAlternativeAddressForScene(11), 0);
    EXPECT_EQ(e->GetPreviewAlternativeAddress(), stored12 + 20);
    // Scene 0 is a valid target for the alternative address.
    ASSERT_EQ(e->SetSceneAlternativeAddressForScene(0), 0);
    EXPECT_EQ(e->GetSceneAlternativeAddress(), scenes().GetAddress(0) + 20);
    e->SetSceneAlternativeAddress(e->GetSceneBaseAddress());

    // A number beyond the store is refused and changes nothing.
    EXPECT_EQ(e->SetSceneAlternativeAddressForScene(501), -1);
    EXPECT_EQ(e->SetPreviewAlternativeAddressForScene(501), -1);
    EXPECT_EQ(e->GetSceneAlternativeAddress(), e->GetSceneBaseAddress());
    EXPECT_EQ(e->GetPreviewAlternativeAddress(), stored12 + 20);
}

} // namespace
