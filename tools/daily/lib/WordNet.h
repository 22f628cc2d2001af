// WordNet.h: the parts of the WordNet database files the daily generator reads.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace daily {

struct Sense {
    std::string gloss;        // definition text as stored (with examples after ';')
    int lexFile = -1;         // lexicographer file number (noun.food, verb.motion, ...)
    bool capitalised = false; // the lemma is written with a capital in this synset: a proper noun
    std::vector<std::string> usage;  // words of the usage-domain synsets ("slang", "vulgarism", ...)
};

struct Lemma {
    std::string word;                      // lower case, '_' between parts as WordNet writes it
    char pos = 'n';                        // n, v, a
    int tagCount = 0;                      // times its senses of this part of speech were tagged in the corpora
    std::vector<Sense> senses;             // most frequent first
};

class WordNet {
public:
    // Reads index.{noun,verb,adj}, data.{noun,verb,adj} and cntlist.rev from the folder.
    bool load(const std::string& folder, std::string* error = nullptr);

    // Every lemma of every part of speech, by word then part of speech.
    const std::vector<Lemma>& lemmas() const { return lemmas_; }
    // The lemma of a part of speech, or null.
    const Lemma* find(const std::string& word, char pos) const;
    bool has(const std::string& word) const { return words_.count(word) > 0; }
    // Tag count of a word over all its parts of speech.
    int tagCount(const std::string& word) const;

private:
    std::vector<Lemma> lemmas_;
    std::map<std::pair<std::string, char>, size_t> index_;
    std::map<std::string, int> words_;
};

// The caption shown above a text clue, from the sense's lexicographer file ("Animals", "Food & drink").
std::string lexCaption(int lexFile);

}  // namespace daily
