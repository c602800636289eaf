// The clip bank and the synthesis: the content's recipes, the refusal of bad ones, and what a
// layer's keys do to the samples.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/clip_bank.h"
#include "engine/audio/synth.h"

namespace {

// Turns clip recipes into samples and measures the result. JSON text goes through ClipBank::load
// or ClipBank::parse, a recipe from the bank goes to synthesize at the one rate shared here, and
// the checks read the returned floats. The content's own file is held to limits on length, peak,
// loudness and loop seam, bad texts must yield no bank and a message that names the place, and a
// small inline recipe shows when a repeated layer sounds.
constexpr int rate = 44100;

std::shared_ptr<const engine::ClipBank> content_bank() {
    std::string error;
    auto bank = engine::ClipBank::load(NH_SOURCE_DIR "/content/audio/clips.json", &error);
    // A fatal ASSERT needs a function returning void, so this only records the failure; the caller
    // must still check the pointer before using it.
    EXPECT_TRUE(bank) << error;
    return bank;
}

std::shared_ptr<const engine::ClipBank> parse(const std::string& text, std::string* error = nullptr) {
    // The parser gets a place for its message even when the caller passes no pointer.
    std::string e;
    auto bank = engine::ClipBank::parse(text, "test.json", &e);
    if (error) *error = e;
    return bank;
}

TEST(Clips, TheContentsClipsSynthesiseToTheirLengthsAudibleUnclippedAndLoopWithoutASeam) {
    auto bank = content_bank();
    ASSERT_TRUE(bank);
    for (const char* name : {"karu_sammud", "karu_urin", "sudamelook", "laser_hum", "laser_surin", "laser_korb",
                             "lukk_lahti", "haamer_kops", "asi_kukub", "surm", "intro_chime", "splash", "oine_maja"})
        EXPECT_TRUE(bank->find(name)) << name;
    for (const engine::ClipRecipe& recipe : bank->recipes()) {
        SCOPED_TRACE(recipe.name);
        const std::vector<float> s = engine::synthesize(recipe, rate);
        // Fatal, because the checks below divide by the size and read both ends. A length of 0.8 s
        // must give 35280 samples.
        ASSERT_EQ(s.size(), static_cast<std::size_t>(std::lround(recipe.length * rate)));
        float peak = 0.0f, largest_step = 0.0f;
        double energy = 0.0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::fabs(s[i]));
            // Summed in double, so that tens of thousands of small squares don't lose their low
            // digits.
            energy += double(s[i]) * s[i];
            // The first sample has no neighbour before it; i - 1 would wrap round.
            if (i) largest_step = std::max(largest_step, std::fabs(s[i] - s[i - 1]));
        }
        EXPECT_LT(peak, 0.99f) << "clipped";
        EXPECT_GT(std::sqrt(energy / s.size()), 0.01) << "hardly audible";
        // A looping clip's last sample runs into its first as smoothly as any two inside it.
        if (recipe.loops) {
            EXPECT_LE(std::fabs(s.front() - s.back()), largest_step);
        }
    }
}

TEST(Clips, ARecipeIsRefusedWithTheFileTheClipTheLayerAndTheKey) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Layers count from 1 in the messages: the bad wave in the second case sits in the second
    // layer and is reported as layer 2.
    const Case cases[] = {
        {R"({"clips": {"a": {"length": 1, "layers": [{"wave": "sine", "freq": -5}]}}})",
         R"(audio: "test.json", clip "a": layer 1, "freq": expected Hz above 0, or [from, to], found -5)"},
        {R"({"clips": {"a": {"length": 1, "layers": [{"wave": "sine"}, {"wave": "hum"}]}}})",
         R"(clip "a": layer 2, "wave": expected sine, triangle, saw, square, noise, brown or crackle, found "hum")"},
        {R"({"clips": {"a": {"length": 1, "layers": [{"wave": "noise", "at": 1.5}]}}})",
         R"(clip "a": layer 1, "at": the last onset (1.500000 s) is past the clip's end)"},
        {R"({"clips": {"a": {"length": 1, "layers": [{"wave": "noise", "count": 3}]}}})",
         R"(layer 1, "count": repeated onsets need "every")"},
        {R"({"clips": {"a": {"length": 1, "layers": [{"wave": "noise", "volume": 1}]}}})",
         R"(layer 1, unknown key "volume"; expected wave, freq, glide,)"},
        {R"({"clips": {"a": {"layers": [{"wave": "noise"}]}}})", R"(clip "a": a clip without "length")"},
        {R"({"clips": {"a": {"length": 0, "layers": [{"wave": "noise"}]}}})", R"(clip "a": expected seconds above 0)"},
        {R"({"clips": {"a": {"length": 1}}})", R"(clip "a": a clip without "layers")"},
        {R"({"clips": {"a": {"length": 1, "layers": [{"wave": "noise", "bandpass": [500]}]}}})",
         R"("bandpass": expected [centre in Hz, Q] above 0)"},
        {R"({"clip": {}})", R"(audio: "test.json": unknown key "clip"; expected caption_hold, clips)"},
        {R"({"clips": {"a": )", R"(audio: "test.json": not valid JSON)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parse(c.text, &error));
        // A substring search, so a case may give just the telling part, as the unknown-key case
        // does by stopping after "glide,".
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Where a layer sounds: silence before its onset, sound from it, silence again once its decay
// has run (to -60 dB, where the layer ends).
TEST(Clips, LayersSoundFromTheirOnsetsUntilTheirDecayHasRun) {
    // Onsets fall at 0.1, 0.4 and 0.7 s; with no attack and a decay of 0.05 s the knocks end at
    // 0.15, 0.45 and 0.75 s.
    auto bank = parse(R"({"clips": {"knocks": {"length": 1.0, "layers": [
        {"wave": "noise", "at": 0.1, "every": 0.3, "count": 3, "attack": 0, "decay": 0.05}]}}})");
    ASSERT_TRUE(bank);
    const std::vector<float> s = engine::synthesize(bank->recipes()[0], rate);
    // Looks at samples from the first time up to but not including the second: 0.0 to 0.1 covers
    // samples 0 to 4409. The end must not pass the clip's length, since the index is unchecked.
    auto sounds = [&](double from, double to) {
        for (auto i = static_cast<std::size_t>(from * rate); i < static_cast<std::size_t>(to * rate); ++i)
            if (s[i] != 0.0f) return true;
        return false;
    };
    for (double onset : {0.1, 0.4, 0.7}) {
        SCOPED_TRACE(onset);
        EXPECT_TRUE(sounds(onset, onset + 0.01));
        // Starts 1 ms after the decay and stops 10 ms before the next onset.
        EXPECT_FALSE(sounds(onset + 0.051, onset + 0.29));
    }
    EXPECT_FALSE(sounds(0.0, 0.1));
    EXPECT_FALSE(sounds(0.751, 1.0));

    // The noise is the clip's own: the same recipe sounds the same every time, and another
    // clip's noise is another.
    EXPECT_EQ(engine::synthesize(bank->recipes()[0], rate), s);
    engine::ClipRecipe renamed = bank->recipes()[0];
    // Nothing but the name changes, so a difference in the samples can come from nowhere else.
    renamed.name = "other";
    EXPECT_NE(engine::synthesize(renamed, rate), s);
}

}  // namespace
