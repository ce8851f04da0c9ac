// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the README's screenshots: runs the desktop program's whole life in this process on a
// directory of scans and walks through its windows as a user would (the viewer with its plot of
// the first scan, the run, its profile), grabbing each window as it shows. Windows and controls
// are found by their object names, so the program itself knows nothing of this.
// scripts/screenshots runs it under a virtual display.
//
//   screenshot_tour OUTPUT_DIR SCAN_DIR
//
// Each step acts, then waits until its condition holds; a shot is a step that grabs a window.
// To add a shot, add the steps that bring its window up and a Shot step.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/application.h"
#include "screens/program.h"

namespace {

// Only bounds a hang: a step's condition that never holds ends the tour with an error.
constexpr int Patience = 60000;
constexpr int LookEvery = 20;

QWidget* Window(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name)) return window;
    }
    return nullptr;
}

template <typename Control = QWidget>
Control* Find(const char* window, const char* name) {
    QWidget* top = Window(window);
    return top == nullptr ? nullptr : top->findChild<Control*>(QLatin1String(name));
}

bool Shown(const char* window) {
    const QWidget* top = Window(window);
    return top != nullptr && top->isVisible();
}

void Click(const char* window, const char* button) {
    if (auto* control = Find<QAbstractButton>(window, button)) control->click();
}

struct Step {
    std::string name;
    std::function<void()> act;
    std::function<bool()> done;
};

class Tour {
public:
    Tour(QString output, std::vector<Step> steps) : output_(output), steps_(std::move(steps)) {
        look_.setInterval(LookEvery);
        QObject::connect(&look_, &QTimer::timeout, [this] { Look(); });
    }

    void Start() {
        clock_.start();
        look_.start();
    }
    bool Failed() const { return failed_; }

private:
    // Waits for the current step, then acts on the next one. A step's act may open a modal
    // window; the timer goes on inside its event loop.
    void Look() {
        if (next_ > 0 && !steps_[next_ - 1].done()) {
            if (clock_.elapsed() > Patience) Fail("waited in vain after " + steps_[next_ - 1].name);
            return;
        }
        if (next_ == steps_.size()) {
            look_.stop();
            return;
        }
        const Step& step = steps_[next_++];
        std::printf("%s\n", step.name.c_str());
        clock_.restart();
        step.act();
    }

    void Fail(const std::string& why) {
        std::fprintf(stderr, "screenshot_tour: %s\n", why.c_str());
        failed_ = true;
        look_.stop();
        kelmarin::Application::Terminate();
    }

    QString output_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer look_;
    QElapsedTimer clock_;
    bool failed_ = false;
};

// A step that saves `window`'s contents as OUTPUT_DIR/`file`.
Step Shot(const QString& output, const char* window, const char* file) {
    return {std::string("shot ") + file,
            [output, window, file] {
                QWidget* top = Window(window);
                if (top != nullptr) top->grab().save(QDir(output).filePath(file));
            },
            [output, file] { return QFileInfo::exists(QDir(output).filePath(file)); }};
}

std::vector<Step> Steps(const QString& output) {
    const auto always = [] { return true; };
    return {
        {"start", [] {}, [] { return Shown("FileScreen"); }},
        {"add all files, select the first",
         [] {
             Click("FileScreen", "Button1");
             Find<QListWidget>("FileScreen", "FileListBox1")->setCurrentRow(0);
         },
         [] { return Find<QListWidget>("FileScreen", "ListBox1")->count() > 0; }},
        Shot(output, "FileScreen", "file-selection.png"),
        {"view the first file",
         [] {
             // Through the event loop: the viewer is modal and returns only when closed.
             QTimer::singleShot(0, [] {
                 auto* files = Find<QListWidget>("FileScreen", "FileListBox1");
                 const QPoint at = files->visualItemRect(files->item(0)).center();
                 QTest::mouseDClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, at);
             });
         },
         [] { return Shown("ListFileForm"); }},
        Shot(output, "ListFileForm", "file-viewer.png"),
        {"back from the viewer", [] { Click("ListFileForm", "ReturnFileList"); },
         [] { return !Shown("ListFileForm"); }},
        {"to the settings", [] { Click("FileScreen", "Start"); },
         [] { return Shown("AnalysisInput"); }},
        {"smooth with the moving average",
         [] {
             auto* smoothing = Find<QComboBox>("AnalysisInput", "ComboBox1");
             smoothing->setCurrentIndex(smoothing->findText(QStringLiteral("moving average")));
             // Its start, as after Home: the box is narrower than the text.
             smoothing->lineEdit()->setCursorPosition(0);
         },
         always},
        Shot(output, "AnalysisInput", "settings.png"),
        {"to the review", [] { Click("AnalysisInput", "Next"); },
         [] { return Shown("ReviewScreen"); }},
        {"run", [] { Click("ReviewScreen", "Run"); },
         [] {
             return Find<QPlainTextEdit>("ReviewScreen", "Memo1")
                 ->toPlainText()
                 .endsWith(QLatin1String("Job Complete"));
         }},
        Shot(output, "ReviewScreen", "review.png"),
        {"the profile", [] { Click("ReviewScreen", "ShowProfile"); },
         [] { return Shown("ProfileWindow"); }},
        Shot(output, "ProfileWindow", "profile.png"),
        {"the results table", [] { Click("ReviewScreen", "ShowResults"); },
         [] { return Shown("ResultsWindow"); }},
        Shot(output, "ResultsWindow", "results.png"),
        {"exit", [] { Click("ReviewScreen", "EndProgram"); }, always},
    };
}

}  // namespace

int main(int argc, char** argv) {
    kelmarin::Application application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: screenshot_tour OUTPUT_DIR SCAN_DIR\n");
        return 2;
    }
    Tour tour(QDir(arguments[1]).absolutePath(), Steps(QDir(arguments[1]).absolutePath()));
    tour.Start();
    kelmarin::RunProgram(application, arguments[2].toStdString());
    return tour.Failed() ? 1 : 0;
}
