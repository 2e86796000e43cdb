pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Particles

// The particles of a duel: a burst per kind of hit over the struck fighter (sparks for a
// normal hit, a larger hotter burst for a critical, blue and violet rings for the two magic
// attacks) and a glow when the rage attack becomes available. Drawn with OpenGL; a renderer
// without it (the tests' software one) draws nothing of them.
ParticleSystem {
    id: root

    // Bursts the effect of `kind` at (x, y) of this item.
    function burst(kind, x, y) {
        const e = kind === "Critical" ? critical : kind === "Magic1" ? magic1
                : kind === "Magic2" ? magic2 : normal
        e.burst(e.count, x, y)
    }
    function glow(x, y) { rage.burst(rage.count, x, y) }

    component Burst: Emitter {
        property int count: 40
        group: objectName
        enabled: false
        lifeSpan: 700
        lifeSpanVariation: 200
        size: 14
        sizeVariation: 8
        endSize: 2
        velocity: AngleDirection { angleVariation: 180; magnitude: 160; magnitudeVariation: 80 }
    }
    component Dots: ImageParticle {
        source: "images/spark.png"
        alpha: 0.8
        colorVariation: 0.15
    }

    Burst { id: normal; objectName: "Normal"; count: 30 }
    Burst { id: critical; objectName: "Critical"; count: 70; size: 20; velocity: AngleDirection { angleVariation: 180; magnitude: 240; magnitudeVariation: 120 } }
    Burst { id: magic1; objectName: "Magic1"; count: 60; lifeSpan: 1000; velocity: AngleDirection { angleVariation: 180; magnitude: 90 } }
    Burst { id: magic2; objectName: "Magic2"; count: 60; lifeSpan: 1000; velocity: AngleDirection { angleVariation: 180; magnitude: 130 } }
    Burst { id: rage; objectName: "Rage"; count: 50; lifeSpan: 900; size: 18; velocity: AngleDirection { angle: 270; angleVariation: 60; magnitude: 80 } }

    Dots { groups: ["Normal"]; color: "#ffd27a" }
    Dots { groups: ["Critical"]; color: "#ff5a1f" }
    Dots { groups: ["Magic1"]; color: "#4aa8ff" }
    Dots { groups: ["Magic2"]; color: "#b35cff" }
    Dots { groups: ["Rage"]; color: "#ff2d55" }
}
