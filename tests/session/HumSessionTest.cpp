// SPDX-License-Identifier: GPL-3.0-or-later
// The hum session without Qt and without a sound device: an output that records what it
// is handed, a listener that records what it is told, boxes through the scripted dialogs.
#include "session/HumSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "session/HumFigures.h"
#include "settings/Options.h"
#include "support/Random.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/TestHome.h"

namespace {

struct Request {
  std::vector<int16_t> Samples;
  bool Looping;
  std::chrono::milliseconds SilenceBefore;
};

class RecordingOutput final : public AudioOut {
 public:
  std::vector<Request> Requests;
  int Stops = 0;
  bool Missing = false;  // every request fails, the first one with a failure to show
  bool Looping = false;

  void Stop() override {
    ++Stops;
    Looping = false;
  }
  Outcome Loop(SoundSamples Samples) override { return Take(*Samples, true, {}); }
  Outcome PlayOnce(SoundSamples Samples, std::chrono::milliseconds SilenceBefore) override {
    return Take(*Samples, false, SilenceBefore);
  }
  bool IsPlaying() const override { return Looping; }
  bool DeviceMissing() const override { return Missing; }

 private:
  Outcome Take(const std::vector<int16_t>& Samples, bool Loop, std::chrono::milliseconds Before) {
    if (Missing) {
      if (Reported) return {};
      Reported = true;
      return Failure{"No sound output device could be opened:\r\rnone", "Sound"};
    }
    Requests.push_back({Samples, Loop, Before});
    Looping = Loop;
    return {};
  }
  bool Reported = false;
};

class RecordingView final : public HumSessionListener {
 public:
  int StateChanges = 0;
  int FrequenciesSet = 0;
  std::vector<std::string> Status;  // busy texts and status texts, "" for a clearing
  bool EnvelopeAccepted = true;

  void StateChanged() override { ++StateChanges; }
  void FrequencySet() override { ++FrequenciesSet; }
  void BusyBegins(const std::string& Text) override { Status.push_back(Text); }
  void BusyEnded() override { Status.push_back(""); }
  void ShowStatus(const std::string& Text) override { Status.push_back(Text); }
  void SettingsLoaded() override {}
  bool ReadEnvelopeFields() override { return EnvelopeAccepted; }
};

class HumSessionTest : public testing::Test {
 protected:
  HumSessionTest() {
    Session.LoadSettings();
    Settings.EnvOn = false;
  }
  std::string Temp(const char* Name) const { return Settings.TempFolder + "/" + Name; }
  // The samples of a WAV file written by the session (after its 44-byte header).
  static std::vector<int16_t> FileSamples(const std::string& Path) {
    const std::string Bytes = ReadWholeFile(Path);
    std::vector<int16_t> Samples(Bytes.size() > 44 ? (Bytes.size() - 44) / 2 : 0);
    std::memcpy(Samples.data(), Bytes.data() + 44, Samples.size() * 2);
    return Samples;
  }

  ScriptedUserDialogs Dialogs;
  TOptions Settings;
  RecordingOutput Output;
  RecordingView View;
  HumSession Session{Settings, Output, View};
};

// The road of a key press: the frequency moves, the hum is computed, written to the
// temporary folder and handed to the output from memory, the same samples as the file.
TEST_F(HumSessionTest, AStepLoopsTheHumFromMemoryAndWritesItsFile) {
  EXPECT_EQ(Session.Frequency(), DefaultMainFrequency);
  Session.FreqUp(1);
  EXPECT_EQ(Session.Frequency(), 61);
  ASSERT_EQ(Output.Requests.size(), 1u);
  EXPECT_TRUE(Output.Requests[0].Looping);
  EXPECT_EQ(Output.Requests[0].Samples, FileSamples(Temp("Veltrone.wav")));
  // Ten periods of 61 Hz (the automatic length) at 0.7 x 0.7 of full scale.
  TWave Expected;
  ASSERT_FALSE(Expected.GenerateSinus(61, 10 / 61.0, 0.7 * 0.7, 0));
  EXPECT_EQ(Output.Requests[0].Samples, Expected.Samples());
  EXPECT_TRUE(Session.Playing());
  EXPECT_EQ(View.FrequenciesSet, 1);
  EXPECT_EQ(View.Status, (std::vector<std::string>{"Calculating 61.00 Hz wave ..", ""}));
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

// Refused envelope fields stop the road after the frequency is shown: nothing is computed.
TEST_F(HumSessionTest, RefusedEnvelopeFieldsComputeNothing) {
  View.EnvelopeAccepted = false;
  Session.OctaveUp();
  EXPECT_EQ(Session.Frequency(), 120);
  EXPECT_EQ(View.FrequenciesSet, 1);
  EXPECT_TRUE(Output.Requests.empty());
  EXPECT_FALSE(Session.Playing());
}

struct StepCase {
  const char* Name;
  std::function<void(HumSession&)> Step;
  double Frequency;
  double Volume;
};

class StepTest : public HumSessionTest, public testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, MovesWithinItsLimits) {
  GetParam().Step(Session);
  EXPECT_DOUBLE_EQ(Session.Frequency(), GetParam().Frequency);
  EXPECT_DOUBLE_EQ(Session.Volume(), GetParam().Volume);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepTest,
    testing::Values(
        StepCase{"Down", [](HumSession& S) { S.FreqDown(10); }, 50, 0.7},
        StepCase{"DownStopsAtTheLowest", [](HumSession& S) { S.FreqDown(100); }, 1, 0.7},
        StepCase{"OctaveDownStopsAtTheLowest",
                 [](HumSession& S) { for (int I = 0; I < 8; ++I) S.OctaveDown(); }, 1, 0.7},
        StepCase{"WheelNotch", [](HumSession& S) { S.Wheel(120); }, 61, 0.7},
        StepCase{"WheelDownStopsAtTheLowest", [](HumSession& S) { S.Wheel(-120 * 100); }, 1, 0.7},
        StepCase{"VolumeUpToFull", [](HumSession& S) { S.VolumeUp(0.5); }, 60, 1},
        StepCase{"VolumeDownToNothing", [](HumSession& S) { S.VolumeDown(2); }, 60, 0},
        StepCase{"Typed", [](HumSession& S) { S.EnterFrequency(" 38,5 "); }, 38.5, 0.7}),
    [](const testing::TestParamInfo<StepCase>& Info) { return std::string(Info.param.Name); });

TEST_F(HumSessionTest, TypedFrequenciesOutOfRangeAreRefusedWithTheirBox) {
  for (const char* Text : {"0.5", "abc", "22050"}) {
    Session.EnterFrequency(Text);
    EXPECT_EQ(Session.Frequency(), DefaultMainFrequency) << Text;
  }
  EXPECT_EQ(Dialogs.Texts(),
            (std::vector<std::string>{
                "The Frequency must be a floting point number bigger than 1",
                "The Frequency must be a floting point number bigger than 1",
                "The Frequency must be below 22050 Hz,\rhalf the sample rate of 44100 Hz."}));
  EXPECT_TRUE(Output.Requests.empty());
}

// Each task of the options' table, for the left and the right button.
TEST_F(HumSessionTest, MouseButtonsRunTheirTasks) {
  Settings.LeftMouseButtonTask = static_cast<int32_t>(MouseTask::FrequencyStep);
  Settings.RightMouseButtonTask = static_cast<int32_t>(MouseTask::VolumeStep);
  Session.MouseButton(true);
  EXPECT_EQ(Session.Frequency(), 61);
  Session.MouseButton(false);
  EXPECT_DOUBLE_EQ(Session.Volume(), 0.6);
  Settings.LeftMouseButtonTask = static_cast<int32_t>(MouseTask::TogglePlaying);
  Session.MouseButton(true);
  EXPECT_FALSE(Session.Playing());
  Settings.RightMouseButtonTask = static_cast<int32_t>(MouseTask::CalculateWave);
  Settings.LeftMouseButtonTask = static_cast<int32_t>(MouseTask::CalculateWave);
  Session.MouseButton(true);
  EXPECT_TRUE(Session.Playing());
  Session.MouseButton(false);  // the right button's first task stops
  EXPECT_FALSE(Session.Playing());
  Settings.LeftMouseButtonTask = 7;  // no such task: nothing happens
  const size_t Requests = Output.Requests.size();
  Session.MouseButton(true);
  EXPECT_EQ(Output.Requests.size(), Requests);
}

// A save appends the match, beeps twice from memory with the pause between, counts the
// test and jumps by a random whole number of hertz from 8 below to 7 above.
TEST_F(HumSessionTest, ASaveAppendsTheMatchBeepsTwiceAndJumps) {
  const std::string Protocol = TestHomeFolder() + "/P.txt";
  Dialogs.ChooseFileNext(Protocol);
  ASSERT_TRUE(Session.StartProtocol());
  EXPECT_EQ(Session.TestNumber(), 1);
  Session.SaveFrequency();
  EXPECT_EQ(Session.TestNumber(), 2);
  ASSERT_EQ(Output.Requests.size(), 3u);
  const Request& First = Output.Requests[0];
  const Request& Second = Output.Requests[1];
  EXPECT_FALSE(First.Looping);
  EXPECT_EQ(First.Samples.size(), 4410u);
  EXPECT_EQ(Second.Samples, First.Samples);
  EXPECT_EQ(Second.SilenceBefore, std::chrono::milliseconds(60));
  EXPECT_EQ(First.Samples, FileSamples(Temp("Beep.wav")));
  EXPECT_TRUE(Output.Requests[2].Looping) << "the hum again";
  EXPECT_GE(Session.Frequency(), 52);
  EXPECT_LE(Session.Frequency(), 67);
  EXPECT_NE(ReadWholeFile(Protocol).find("\t60.00\r\n"), std::string::npos);
}

TEST_F(HumSessionTest, ASaveWithoutAProtocolAsksFirst) {
  Dialogs.AnswerNext(BoxAnswer::No);
  Session.SaveFrequency();
  EXPECT_EQ(Dialogs.Texts(), (std::vector<std::string>{"Start a new protocol?"}));
  EXPECT_FALSE(Session.ProtocolOpen());
  EXPECT_TRUE(Output.Requests.empty());
}

// The stimulation ends by its clock and the hum that played comes back.
TEST_F(HumSessionTest, TheStimulationEndsByItsClockAndTheHumReturns) {
  auto Now = std::chrono::steady_clock::time_point{};
  Session.StimulationClock = [&Now] { return Now; };
  Settings.StimulationTime = 1;
  Session.CalculateWave();
  ASSERT_TRUE(Session.Sounding().has_value());
  EXPECT_EQ(Session.Sounding()->Hz, Session.Frequency());
  EXPECT_FALSE(Session.Sounding()->Stimulation);
  Session.StartStimulation();
  EXPECT_TRUE(Session.Stimulating());
  ASSERT_TRUE(Session.Sounding().has_value());
  EXPECT_EQ(Session.Sounding()->Hz, Settings.StimulationFrequency);
  EXPECT_TRUE(Session.Sounding()->Stimulation);
  EXPECT_EQ(Session.StimulationTickTotal(), 100);
  EXPECT_EQ(Output.Requests.back().Samples, FileSamples(Temp("Stimulation.wav")));
  Now += std::chrono::milliseconds(500);
  Session.StimulationTick();
  EXPECT_EQ(Session.StimulationPercent(), 50);
  Now += std::chrono::milliseconds(500);
  Session.StimulationTick();
  EXPECT_FALSE(Session.Stimulating());
  EXPECT_TRUE(Session.Playing());
  ASSERT_TRUE(Session.Sounding().has_value());
  EXPECT_FALSE(Session.Sounding()->Stimulation);
  EXPECT_TRUE(Output.Requests.back().Looping);
  Session.StopPlaying();
  EXPECT_FALSE(Session.Sounding().has_value());
  EXPECT_EQ(Output.Requests.back().Samples, FileSamples(Temp("Veltrone.wav")));
}

// While the microphone listens, nothing of the program plays; afterwards the listener is
// asked whether what was stopped plays again, and it does on Yes.
TEST_F(HumSessionTest, TheMicrophoneListensToSilenceAndWhatWasStoppedIsOffered) {
  const struct {
    const char* Name;
    bool Hum, Stimulation;
    BoxAnswer Answer;
    const char* Question;  // "" for none
  } Cases[] = {
      {"nothing plays", false, false, BoxAnswer::Yes, ""},
      {"the hum, resumed", true, false, BoxAnswer::Yes, "Play the hum again?"},
      {"the hum, left off", true, false, BoxAnswer::No, "Play the hum again?"},
      {"a stimulation over the hum, resumed", true, true, BoxAnswer::Yes, "Play the stimulation again?"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto Now = std::chrono::steady_clock::time_point{};
    Session.StimulationClock = [&Now] { return Now; };
    Session.StopPlaying();
    if (Case.Hum) Session.CalculateWave();
    if (Case.Stimulation) Session.StartStimulation();
    Dialogs.Boxes.clear();

    const HumSession::SilencedSound Stopped = Session.SilenceForListening();
    EXPECT_EQ(Stopped.Hum, Case.Hum);
    EXPECT_EQ(Stopped.Stimulation, Case.Stimulation);
    EXPECT_FALSE(Session.Playing());
    EXPECT_FALSE(Session.Stimulating());
    EXPECT_FALSE(Output.IsPlaying()) << "the microphone hears no tone of ours";

    if (*Case.Question) Dialogs.AnswerNext(Case.Answer);
    Session.OfferToResume(Stopped);
    if (*Case.Question) {
      ASSERT_EQ(Dialogs.Boxes.size(), 1u);
      EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
                std::string("The microphone has stopped listening. ") + Case.Question);
    } else {
      EXPECT_TRUE(Dialogs.Boxes.empty());
    }
    const bool Resumed = *Case.Question && Case.Answer == BoxAnswer::Yes;
    EXPECT_EQ(Session.Stimulating(), Resumed && Case.Stimulation);
    EXPECT_EQ(Output.IsPlaying(), Resumed);
    if (Case.Stimulation && Resumed) {
      Now += std::chrono::seconds(3600);
      Session.StimulationTick();
      EXPECT_TRUE(Session.Playing()) << "the hum follows the stimulation as before";
    }
    EXPECT_EQ(Session.Playing(), Resumed && Case.Hum);
  }
}

// Without a device the first request's failure is shown once; the hum counts as playing
// and its file is written all the same.
TEST_F(HumSessionTest, AMissingDeviceIsReportedOnce) {
  Output.Missing = true;
  Session.FreqUp(1);
  Session.FreqUp(1);
  EXPECT_EQ(Dialogs.Texts(),
            (std::vector<std::string>{"No sound output device could be opened:\r\rnone"}));
  EXPECT_TRUE(Session.DeviceMissing());
  EXPECT_TRUE(std::filesystem::exists(Temp("Veltrone.wav")));
}

TEST_F(HumSessionTest, TheOctaveCheckWritesItsAnswerIntoTheProtocol) {
  const std::string Protocol = TestHomeFolder() + "/P.txt";
  Dialogs.ChooseFileNext(Protocol);
  ASSERT_TRUE(Session.StartProtocol());
  const auto Tones = Session.PrepareOctaveCheck();
  ASSERT_TRUE(Tones);
  std::array<double, 3> Sorted = *Tones;
  std::sort(Sorted.begin(), Sorted.end());
  EXPECT_EQ(Sorted, (std::array<double, 3>{30, 60, 120}));
  Session.PlayOctaveCheck();
  ASSERT_EQ(Output.Requests.size(), 1u);
  EXPECT_EQ(Output.Requests[0].Samples, FileSamples(Temp("OctaveCheck.wav")));
  Session.FinishOctaveCheck(*Tones, 1, false);
  EXPECT_NE(ReadWholeFile(Protocol).find("# Octave check\t"), std::string::npos);
  EXPECT_NE(ReadWholeFile(Protocol).find("\tanswer B\tof frequency set 60.00 Hz\r\n"),
            std::string::npos);
}

// After a save that jumped to a random frequency, the check tests the saved match, not
// where the jump went, and says so in its line; a new protocol forgets the match.
TEST_F(HumSessionTest, TheOctaveCheckAfterASaveTestsTheSavedMatch) {
  Settings.ChangeFrequency = true;
  const std::string Protocol = TestHomeFolder() + "/P.txt";
  Dialogs.ChooseFileNext(Protocol);
  ASSERT_TRUE(Session.StartProtocol());
  Session.PlayFrequency(38.7);
  Session.SaveFrequency();
  ASSERT_NE(Session.Frequency(), 38.7) << "the random jump";
  const auto Tones = Session.PrepareOctaveCheck();
  ASSERT_TRUE(Tones);
  std::array<double, 3> Sorted = *Tones;
  std::sort(Sorted.begin(), Sorted.end());
  EXPECT_EQ(Sorted, (std::array<double, 3>{38.7 / 2, 38.7, 38.7 * 2}));
  Session.FinishOctaveCheck(*Tones, -1, false);
  EXPECT_NE(ReadWholeFile(Protocol).find("\tanswer none\tof saved match 38.70 Hz\r\n"),
            std::string::npos)
      << ReadWholeFile(Protocol);

  Session.EndProtocol();
  Dialogs.ChooseFileNext(TestHomeFolder() + "/Q.txt");
  ASSERT_TRUE(Session.StartProtocol());
  const auto Next = Session.PrepareOctaveCheck();
  ASSERT_TRUE(Next);
  EXPECT_EQ(*std::max_element(Next->begin(), Next->end()), 2 * Session.Frequency());
}

// The beat finder's centre is the last saved match, else the frequency set; its finding is
// written only into a protocol, which is asked for when none is open.
TEST_F(HumSessionTest, TheBeatFinderCentresOnTheSavedMatchAndItsFindingGoesIntoTheProtocol) {
  Settings.ChangeFrequency = true;
  Session.PlayFrequency(38.7);
  EXPECT_EQ(Session.BeatFinderCentre().Hz, 38.7);
  EXPECT_EQ(Session.BeatFinderCentre().Source, BeatCentreSource::FrequencySet);
  const BeatFinding Finding{"", 38.7, BeatCentreSource::SavedMatch, true, 0.25, 0.25, 0.5};
  Dialogs.AnswerNext(BoxAnswer::No);
  EXPECT_FALSE(Session.RecordBeatFinding(Finding));
  EXPECT_EQ(Dialogs.Texts(), (std::vector<std::string>{"Start a new protocol?"}));

  const std::string Protocol = TestHomeFolder() + "/P.txt";
  Dialogs.ChooseFileNext(Protocol);
  ASSERT_TRUE(Session.StartProtocol());
  Session.SaveFrequency();
  ASSERT_NE(Session.Frequency(), 38.7) << "the random jump";
  EXPECT_EQ(Session.BeatFinderCentre().Hz, 38.7);
  EXPECT_EQ(Session.BeatFinderCentre().Source, BeatCentreSource::SavedMatch);
  ASSERT_TRUE(Session.RecordBeatFinding(Finding));
  const std::string Text = ReadWholeFile(Protocol);
  EXPECT_TRUE(Text.ends_with("\tcentre 38.70 Hz (saved match)\tbeats stopped at 38.95 Hz\toffset +0.25 Hz\r\n"))
      << Text;
  EXPECT_NE(Text.find("\r\n# Beat finder\t"), std::string::npos) << "stamped with the time now";
}

// An octave above that cannot be sampled is refused before anything is asked or played.
TEST_F(HumSessionTest, TheOctaveCheckRefusesAToneAtHalfTheSampleRate) {
  Session.EnterFrequency("11025");
  Output.Requests.clear();
  EXPECT_FALSE(Session.PrepareOctaveCheck());
  EXPECT_EQ(Dialogs.Texts(),
            (std::vector<std::string>{"The octave above, 22050.00 Hz, must be below 22050 Hz,\r"
                                      "half the sample rate of 44100 Hz."}));
  EXPECT_FALSE(Session.ProtocolOpen());
  EXPECT_FALSE(std::filesystem::exists(Temp("OctaveCheck.wav")));
}

}  // namespace
