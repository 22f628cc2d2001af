// ClueView.h: the clue half of the question screen: boxes, captions, the five clue loaders,
// the animated-clue frame loop, the entry slide-ins and the release of the clue's textures.
#pragma once
#include <string>
#include <vector>

#include "app/MpbLabel.h"
#include "engine/core/Node.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "play/QuestionRules.h"

class ClueView {
public:
    // Which box and caption the current clue uses.
    enum class Kind { NONE, TEXT, LYRICS_ODD, LYRICS_EVEN, PICTURE, EMOJI, ANIMATION };

    // Creates the boxes and captions once, as children of the question layer.
    bool build(eng::Node* host, const QuestionLayout& layout, const eng::Size& visible);

    // Hides every box and caption, removes the previous emoji sprites and animation frames.
    void reset();

    void loadTextHint(int word);
    void loadImageHint(int word);
    void loadEmojisHint(int word);
    void loadGifHint(int word, bool crossFade);
    // The endless frame loop of the animated clue (runs on the animation frame).
    void startGifAnim();

    // The slide-ins of the entry animation; t0 is the entry's time base in seconds from now.
    void runEntry(float t0);

    // Removes the textures the clue loaded from the texture cache and forgets them.
    void releaseTextures();
    const std::vector<std::string>& getTextureKeys() const { return textures_; }

    Kind getKind() const { return kind_; }
    eng::Node* activeBox() const;
    MpbLabel* activeCaption() const;

    eng::Scale9Sprite* textBox() const { return textBox_.get(); }
    eng::Sprite* lyricsEvenBox() const { return lyricsEven_.get(); }
    eng::Sprite* lyricsOddBox() const { return lyricsOdd_.get(); }
    eng::Scale9Sprite* pictureFrame() const { return pictureFrame_.get(); }
    eng::Scale9Sprite* animationFrame() const { return animFrame_.get(); }
    eng::Scale9Sprite* emojiBox() const { return emojiBox_.get(); }
    MpbLabel* clueText() const { return clueText_.get(); }
    const std::vector<eng::Ptr<eng::Sprite>>& emojiSprites() const { return emojis_; }
    const std::vector<eng::Ptr<eng::Sprite>>& animationSprites() const { return frames_; }

private:
    void placeOffscreen(eng::Node* box, MpbLabel* caption, bool captionFromRight);
    eng::Ptr<eng::Sprite> loadPicture(const std::string& path);
    void showOnly(eng::Node* box, MpbLabel* caption);
    // Fits the lyric text along the rules of the box its line count picks; returns that box.
    eng::Node* layLyrics();

    eng::Node* host_ = nullptr;
    float s_ = 1;
    eng::Size visible_;
    float y0_ = 0;

    eng::Ptr<eng::Scale9Sprite> textBox_;
    eng::Ptr<MpbLabel> clueText_;
    eng::Ptr<eng::Sprite> lyricsEven_, lyricsOdd_;
    eng::Ptr<eng::Scale9Sprite> pictureFrame_, animFrame_, emojiBox_;
    eng::Ptr<MpbLabel> textCaption_, pictureCaption_, emojiCaption_, animCaption_;

    std::vector<eng::Ptr<eng::Sprite>> emojis_;
    std::vector<eng::Ptr<eng::Sprite>> frames_;
    eng::Ptr<eng::Sprite> picture_;
    std::vector<double> delays_;
    bool crossFade_ = false;
    Kind kind_ = Kind::NONE;
    std::vector<std::string> textures_;
};
