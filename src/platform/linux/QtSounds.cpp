#include "platform/linux/QtSounds.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace brixol {

void QtSounds::play(Sound sound)
{
    // Without an output a sound effect never reports that it finished, and would never be freed.
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    auto* effect = new QSoundEffect;
    effect->setSource(QUrl(sound == Sound::tink ? "qrc:/sounds/tink.wav" : "qrc:/sounds/pop.wav"));
    effect->setVolume(0.35f);
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    effect->play();
}

} // namespace brixol
