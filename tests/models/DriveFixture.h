#pragma once
#include "models/BoardFactory.h"
#include "models/BoardServoKind.h"
#include "models/BoardStepKind.h"
#include "models/ModelCatalogue.h"
#include "protocol/MainWindowLink.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavo::test {

// The main window as the drive object sees it: it keeps every line, every
// notification and every question, and answers questions as told.
class CRecordingLink : public CMainWindowLink {
public:
    struct Note {
        std::uint32_t code;
        std::uintptr_t first;
        std::uintptr_t second;
        bool operator==(const Note&) const = default;
    };
    using Answerer = std::function<CommandErrorAnswer(const XCommandErrorBox& box, int askedBefore)>;

    void SendText(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        m_texts.push_back(text);
    }
    void SendNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second) override
    {
        PostNotification(code, first, second);
    }
    void PostNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second) override
    {
        std::lock_guard lock(m_mutex);
        m_notes.push_back({code, first, second});
    }
    CommandErrorAnswer AskCommandError(const XCommandErrorBox& box) override
    {
        Answerer answer;
        int before = 0;
        {
            std::lock_guard lock(m_mutex);
            before = static_cast<int>(m_questions.size());
            m_questions.push_back(box);
            answer = m_answer;
        }
        return answer ? answer(box, before) : CommandErrorAnswer::GiveUp;
    }

    void AnswerWith(Answerer answer)
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(answer);
    }
    std::vector<std::string> Texts() const
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }
    std::vector<Note> Notes() const
    {
        std::lock_guard lock(m_mutex);
        return m_notes;
    }
    std::vector<Note> NotesOf(std::uint32_t code) const
    {
        std::vector<Note> out;
        for (const Note& n : Notes())
            if (n.code == code)
                out.push_back(n);
        return out;
    }
    std::vector<XCommandErrorBox> Questions() const
    {
        std::lock_guard lock(m_mutex);
        return m_questions;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_texts.clear();
        m_notes.clear();
        m_questions.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
    std::vector<Note> m_notes;
    std::vector<XCommandErrorBox> m_questions;
    Answerer m_answer;
};

// Simulated drives on a real pseudo-terminal, the port's command catalogue
// opened on it, and a recording main window.
class DriveFixture : public ::testing::Test {
protected:
    static constexpr unsigned kCom = 21;
    static constexpr std::uint8_t kSlave = 3;

    void SetUp() override
    {
        UsePrivatePortsDir();
        SetMainWindowLink(&link);
    }

    void TearDown() override
    {
        SetMainWindowLink(nullptr);
        boards.clear();
        comm.ClosePort();
        line.Stop();
    }

    // Starts a simulated drive of `model` at `slave` and opens the line.
    sim::CSimDrive* StartDrive(std::uint8_t model, std::uint8_t slave = kSlave, sim::SimDriveOptions options = {})
    {
        sim::CSimDrive* drive = line.AddDrive(slave, model, std::move(options));
        if (!drive)
            return nullptr;
        if (!comm.IsOpen()) {
            std::string error;
            if (!line.Start(&error)) {
                ADD_FAILURE() << error;
                return nullptr;
            }
            if (!comm.Open(kCom, 115200, 8, 0, 0)) {
                ADD_FAILURE() << "cannot open COM" << kCom;
                return nullptr;
            }
            comm.SetLogFolder(logDir.Path());
        }
        return drive;
    }

    // The drive object of `model` with the shipped definitions of that model.
    CBoardInterface& MakeBoard(std::uint8_t model, std::uint8_t slave = kSlave)
    {
        const XModelInfo& info = ModelInfoForCode(model);
        auto params = std::make_unique<CDefaultParam>();
        EXPECT_TRUE(params->Load(info.paramFile, info.typeKey)) << info.paramFile;
        defs.push_back(std::move(params));
        boards.push_back(CreateBoard(model, slave, comm, nullptr, *defs.back()));
        boards.back()->ResetState();
        return *boards.back();
    }

    // A drive on the line and its drive object.
    CBoardInterface& Connect(std::uint8_t model, sim::SimDriveOptions options = {})
    {
        simDrive = StartDrive(model, kSlave, std::move(options));
        EXPECT_NE(simDrive, nullptr);
        return MakeBoard(model);
    }

    template <class Fn>
    void OnDrive(Fn&& fn, std::uint8_t slave = kSlave)
    {
        ASSERT_TRUE(line.WithDrive(slave, std::forward<Fn>(fn)));
    }

    unsigned Requests() const { return line.Counts().requests; }

    // Waits for what another thread's exchanges bring about (or the
    // condition's own): looks again each time the line takes a request or
    // writes an answer.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        return line.WaitUntil(done, limit);
    }
    // Waits for the simulated drive itself, which also moves on its own time:
    // looks again at each request and at the drive's next planned change.
    bool WaitForDrive(const std::function<bool(sim::CSimDrive&)>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10), std::uint8_t slave = kSlave)
    {
        return line.WaitForDrive(slave, done, limit);
    }

    // Every answer is lost from now on (0 turns that off again).
    void DropAnswers(double rate)
    {
        sim::SimFaultConfig faults;
        faults.drop = rate;
        line.SetFaults(faults);
    }

    // Runs fn on a thread that the drive object knows as its status worker.
    template <class Fn>
    void OnWorkerThread(CBoardInterface& board, Fn&& fn)
    {
        std::thread worker([&] {
            board.SetWorkerThreadId(std::this_thread::get_id());
            fn();
        });
        worker.join();
        board.SetWorkerThreadId(std::thread::id{});
    }

    CTempDir logDir;
    CRecordingLink link;
    sim::CSimLine line{sim::SimLineConfig{kCom}};
    CCommInterface comm;
    sim::CSimDrive* simDrive = nullptr;
    std::vector<std::unique_ptr<CDefaultParam>> defs;
    std::vector<std::unique_ptr<CBoardInterface>> boards;
};

} // namespace tavo::test
