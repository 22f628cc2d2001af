// WordNet.cpp: reading the index, data and sense-count files of the WordNet database.
#include "tools/daily/lib/WordNet.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace daily {

namespace {

// Joins three kinds of WordNet file into one in-memory word list. Tag counts are read first, then
// for each part of speech the synsets of the data file are keyed by offset, and the index file's
// lemmas pick up their senses through those offsets. Usage pointers wait in the senses as decimal
// offsets until the whole loop is done, then are swapped for words. Lookups go through two maps
// filled alongside the list, so they find nothing until load has run.
struct Synset {
    int lexFile = -1;
    std::vector<std::string> words;    // as written (case kept)
    std::vector<long> usagePointers;   // ";u" targets (noun synsets)
    std::string gloss;
};

// data.* lines: offset lex_filenum ss_type w_cnt(hex) word lex_id ... p_cnt ptr... | gloss
bool parseSynset(const std::string& line, long& offset, Synset& out) {
    std::istringstream in(line);
    std::string ssType, wcnt;
    if (!(in >> offset >> out.lexFile >> ssType >> wcnt)) return false;
    // The word count is hexadecimal, so "0a" means 10 words, while the pointer count further down
    // is decimal.
    const int n = static_cast<int>(std::stoul(wcnt, nullptr, 16));
    for (int i = 0; i < n; ++i) {
        std::string w, lexId;
        in >> w >> lexId;
        const auto paren = w.find('(');  // adjective markers: "big(a)"
        if (paren != std::string::npos) w.erase(paren);
        out.words.push_back(w);
    }
    int pcnt = 0;
    in >> pcnt;
    // Each pointer takes four fields, and all four must be read to stay in step even when the
    // pointer is dropped. Only noun targets are kept, because load resolves them against the noun
    // synsets alone.
    for (int i = 0; i < pcnt; ++i) {
        std::string sym, pos, st;
        long target = 0;
        in >> sym >> target >> pos >> st;
        if (sym == ";u" && pos == "n") out.usagePointers.push_back(target);
    }
    const auto bar = line.find(" | ");
    if (bar != std::string::npos) {
        out.gloss = line.substr(bar + 3);
        while (!out.gloss.empty() && std::isspace(static_cast<unsigned char>(out.gloss.back()))) out.gloss.pop_back();
    }
    return true;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool WordNet::load(const std::string& folder, std::string* error) {
    // Clearing first lets a second load replace the first. A false return can leave the tables
    // partly filled, with usage entries still holding offsets, so use the object only after true.
    lemmas_.clear();
    index_.clear();
    words_.clear();
    // Tag counts per lemma and part of speech from the sense keys: lemma%ss_type:...
    std::map<std::pair<std::string, char>, int> counts;
    {
        std::ifstream in(folder + "/cntlist.rev");
        if (!in) {
            if (error) *error = "cannot read " + folder + "/cntlist.rev";
            return false;
        }
        std::string key;
        int num = 0, count = 0;
        // The middle number is read only to reach the count behind it.
        while (in >> key >> num >> count) {
            const auto pct = key.find('%');
            if (pct == std::string::npos || pct + 1 >= key.size()) continue;
            const char t = key[pct + 1];
            // For "dog%1:05:00::" the digit is 1, so the count goes to "dog" as a noun. Types 3
            // and 5 are both adjectives and share one total. Whatever remains becomes 'r', which
            // the loop below never looks up.
            const char pos = t == '1' ? 'n' : t == '2' ? 'v' : (t == '3' || t == '5') ? 'a' : 'r';
            counts[{lower(key.substr(0, pct)), pos}] += count;
        }
    }
    std::unordered_map<long, Synset> nouns;  // kept to resolve usage pointers
    for (auto [pos, name] : {std::pair{'n', "noun"}, {'v', "verb"}, {'a', "adj"}}) {
        // An offset is a position within one data file, so each part of speech needs its own map.
        std::unordered_map<long, Synset> synsets;
        {
            std::ifstream in(folder + "/data." + name);
            if (!in) {
                if (error) *error = std::string("cannot read ") + folder + "/data." + name;
                return false;
            }
            std::string line;
            while (std::getline(in, line)) {
                // The licence text at the top of each file is indented, which is how it is told
                // from data.
                if (line.empty() || line[0] == ' ') continue;
                long off = 0;
                Synset s;
                if (parseSynset(line, off, s)) synsets.emplace(off, std::move(s));
            }
        }
        std::ifstream in(folder + "/index." + name);
        if (!in) {
            if (error) *error = std::string("cannot read ") + folder + "/index." + name;
            return false;
        }
        std::string line;
        std::vector<std::pair<Lemma, std::vector<long>>> pending;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == ' ') continue;
            std::istringstream ls(line);
            Lemma l;
            std::string p;
            int synsetCount = 0, pointerCount = 0;
            // After the pointer count come that many pointer symbols, then two sense counts, then
            // the synset offsets; p is reused to step over the symbols.
            ls >> l.word >> p >> synsetCount >> pointerCount;
            for (int i = 0; i < pointerCount; ++i) ls >> p;
            int senseCount = 0, tagsense = 0;
            ls >> senseCount >> tagsense;
            std::vector<long> offsets;
            for (int i = 0; i < synsetCount; ++i) {
                long off = 0;
                if (ls >> off) offsets.push_back(off);
            }
            l.pos = pos;
            auto c = counts.find({l.word, pos});
            l.tagCount = c == counts.end() ? 0 : c->second;
            pending.emplace_back(std::move(l), std::move(offsets));
        }
        for (auto& [l, offsets] : pending) {
            // Senses keep the order of the index line. An offset without a synset is skipped.
            for (long off : offsets) {
                auto it = synsets.find(off);
                if (it == synsets.end()) continue;
                Sense s;
                s.gloss = it->second.gloss;
                s.lexFile = it->second.lexFile;
                // One capitalised spelling is enough: "Turkey" in a synset marks that sense of the
                // lemma "turkey", while its other senses stay unmarked.
                for (const auto& w : it->second.words)
                    if (lower(w) == l.word) s.capitalised = s.capitalised || std::isupper(static_cast<unsigned char>(w[0]));
                // Usage pointers are resolved once every noun synset is read (below).
                for (long u : it->second.usagePointers) s.usage.push_back(std::to_string(u));
                l.senses.push_back(std::move(s));
            }
            // The size before the push is the position the lemma is about to take. Positions stay
            // valid as the vector grows, where pointers would not.
            index_[{l.word, l.pos}] = lemmas_.size();
            // Even a zero count creates the entry, which is what makes has() true for untagged
            // words.
            words_[l.word] += l.tagCount;
            lemmas_.push_back(std::move(l));
        }
        if (pos == 'n') nouns = std::move(synsets);
    }
    for (Lemma& l : lemmas_)
        for (Sense& s : l.senses)
            for (std::string& u : s.usage) {
                // A target that is not found leaves an empty string in its slot.
                auto it = nouns.find(std::stol(u));
                u = it == nouns.end() || it->second.words.empty() ? std::string() : lower(it->second.words[0]);
            }
    return true;
}

// The word must already be lower case with '_' between parts, as no folding is done here. The
// pointer refers into the lemma list, so another load invalidates it.
const Lemma* WordNet::find(const std::string& word, char pos) const {
    auto it = index_.find({word, pos});
    return it == index_.end() ? nullptr : &lemmas_[it->second];
}

int WordNet::tagCount(const std::string& word) const {
    auto it = words_.find(word);
    return it == words_.end() ? 0 : it->second;
}

std::string lexCaption(int lexFile) {
    // The position in the table is the file number, so the order must be kept: 5 gives "Animals"
    // and 13 gives "Food & drink". The default of -1 falls through to the general caption.
    static const char* const names[] = {
        "Describing words", "Describing words", "Manner", "Big ideas", "Actions", "Animals", "Things",
        "Qualities", "The body", "The mind", "Words & signs", "Events", "Feelings", "Food & drink",
        "Groups", "Places", "Motives", "Nature", "People", "Nature's forces", "Plants", "Money & goods",
        "Processes", "Amounts", "Relations", "Shapes", "States", "Materials", "Time", "Body actions",
        "Change", "Thinking", "Talking", "Games & contests", "Eating & using", "Touch", "Making things",
        "Feelings", "Movement", "Senses", "Having & giving", "Social life", "Being", "Weather",
        "Describing words"};
    if (lexFile < 0 || lexFile >= static_cast<int>(sizeof names / sizeof names[0])) return "Everyday words";
    return names[lexFile];
}

}  // namespace daily
