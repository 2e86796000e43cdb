pragma ComponentBehavior: Bound
import QtQuick
import QtQml
import Quorin

// The one-page tutorial of a settings tab (and the settings screen's own before its first
// opening), over the whole window while the settings show it:
// made on the canvas when the tab is first opened on this device, gone after "Got it".
Item {
    id: root
    required property Settings settings
    required property Item canvas

    // One tab's overlay, made while the settings name it.
    component TabTutorial: Instantiator {
        id: tutorial
        required property string name
        model: 1
        active: root.settings.tabTutorial === tutorial.name
    }

    TabTutorial {
        name: "TutorialSettingsPanel"
        delegate: TutorialSettingsPanel {
            parent: root.canvas
            z: Layers.tutorial
            onDone: root.settings.closeSettingsInfoTutorial()
        }
    }
    TabTutorial {
        name: "MessagesTutorialPanel"
        delegate: MessagesTutorialPanel {
            parent: root.canvas
            z: Layers.tutorial
            onDone: root.settings.closeTabTutorial()
        }
    }
    TabTutorial {
        name: "TrophiesTutorialPanel"
        delegate: TrophiesTutorialPanel {
            parent: root.canvas
            z: Layers.tutorial
            onDone: root.settings.closeTabTutorial()
        }
    }
    TabTutorial {
        name: "JobsTutorialPanel"
        delegate: JobsTutorialPanel {
            parent: root.canvas
            z: Layers.tutorial
            onDone: root.settings.closeTabTutorial()
        }
    }
    TabTutorial {
        name: "SocialTutorialPanel"
        delegate: SocialTutorialPanel {
            parent: root.canvas
            z: Layers.tutorial
            onDone: root.settings.closeTabTutorial()
        }
    }
}
