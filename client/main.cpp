// The game's program. The one rules object comes first: building it installs
// the card callbacks that every card-kind function reads; the one
// application object follows, so it goes first at exit.
#include "client/client_program.h"
#include "client/test_control.h"
#include "client/zipai_app.h"
#include "rules/client_rules.h"

namespace {

// The game's application; a test harness that asks for it gets its hold on
// the program once the frame stands.
class ZiPaiProgram : public CZiPaiApp {
public:
    BOOL InitInstance() override { return CZiPaiApp::InitInstance() && StartTestControlWhenAsked(); }
};

ZiPaiRules& g_rules = ClientRules();
ZiPaiProgram g_app;

}  // namespace

int main(int argc, char** argv)
{
    (void)g_rules;
    // Before the application runs: its frame makes the engine.
    PrepareClientProgram();
    return g_app.RunApplication(argc, argv);
}
