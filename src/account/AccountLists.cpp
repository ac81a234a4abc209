/*
 * Builds each selection list of the account windows once, as a function-local static, and hands
 * out a reference to it that stays valid for the rest of the run. The country list and the home
 * country's counties are written out in full. The county lists, class numbers and class letters
 * are put together from smaller pieces on first use. Most lists end with kNotSpecified or begin
 * with kNA or kOtherCountry, so the neutral choice sits at a fixed end. Because the server keeps
 * the chosen text, every entry must stay spelled exactly as written here.
 */
#include "AccountLists.h"

namespace AccountLists {

// Returns 254 items, with kNotSpecified at the last index, 253. Positions matter as well as texts:
// homeCountry() reads the entry at kHomeCountryIndex. Inserting or removing a name before
// "Romania" shifts that entry, so homeCountry() would then return a different country unless the
// constant is changed with it.
const QStringList &countries()
{
    // Built on the first call only. C++ runs the initialisation of a function-local static exactly
    // once, even when several threads make that first call together.
    static const QStringList list = {
        QStringLiteral("Afghanistan"),
        QStringLiteral("Aland Islands"),
        QStringLiteral("Albania"),
        QStringLiteral("Algeria"),
        QStringLiteral("American Samoa"),
        QStringLiteral("Andorra"),
        QStringLiteral("Angola"),
        QStringLiteral("Anguilla"),
        QStringLiteral("Antarctica"),
        QStringLiteral("Antigua and Barbuda"),
        QStringLiteral("Argentina"),
        QStringLiteral("Armenia"),
        QStringLiteral("Aruba"),
        QStringLiteral("Australia"),
        QStringLiteral("Austria"),
        QStringLiteral("Azerbaijan"),
        QStringLiteral("Azores"),
        QStringLiteral("Bahamas"),
        QStringLiteral("Bahrain"),
        QStringLiteral("Bangladesh"),
        QStringLiteral("Barbados"),
        QStringLiteral("Belarus"),
        QStringLiteral("Belgium"),
        QStringLiteral("Belize"),
        QStringLiteral("Benin"),
        QStringLiteral("Bermuda"),
        QStringLiteral("Bhutan"),
        QStringLiteral("Bolivia"),
        QStringLiteral("Bonaire, Sint Eustatius and Saba"),
        QStringLiteral("Bosnia and Herzegovina"),
        QStringLiteral("Botswana"),
        QStringLiteral("Bouvet Island"),
        QStringLiteral("Brazil"),
        QStringLiteral("British Indian Ocean Territory"),
        QStringLiteral("Brunei Darussalam"),
        QStringLiteral("Bulgaria"),
        QStringLiteral("Burkina Faso"),
        QStringLiteral("Burundi"),
        QStringLiteral("Cambodia"),
        QStringLiteral("Cameroon"),
        QStringLiteral("Canada"),
        QStringLiteral("Canary Islands"),
        QStringLiteral("Cape Verde"),
        QStringLiteral("Cayman Islands"),
        QStringLiteral("Central African Republic"),
        QStringLiteral("Chad"),
        QStringLiteral("Chile"),
        QStringLiteral("China"),
        QStringLiteral("Christmas Island"),
        QStringLiteral("Cocos (Keeling) Islands"),
        QStringLiteral("Colombia"),
        QStringLiteral("Comoros"),
        QStringLiteral("Congo"),
        QStringLiteral("Congo, the Democratic Republic of the"),
        QStringLiteral("Cook Islands"),
        QStringLiteral("Costa Rica"),
        QStringLiteral("Cote d'Ivoire"),
        QStringLiteral("Croatia"),
        QStringLiteral("Cuba"),
        QStringLiteral("Curacao"),
        QStringLiteral("Cyprus"),
        QStringLiteral("Czech Republic"),
        QStringLiteral("Denmark"),
        QStringLiteral("Djibouti"),
        QStringLiteral("Dominica"),
        QStringLiteral("Dominican Republic"),
        QStringLiteral("Ecuador"),
        QStringLiteral("Egypt"),
        QStringLiteral("El Salvador"),
        QStringLiteral("Equatorial Guinea"),
        QStringLiteral("Eritrea"),
        QStringLiteral("Estonia"),
        QStringLiteral("Ethiopia"),
        QStringLiteral("Falkland Islands (Malvinas)"),
        QStringLiteral("Faroe Islands"),
        QStringLiteral("Fiji"),
        QStringLiteral("Finland"),
        QStringLiteral("France"),
        QStringLiteral("French Guiana"),
        QStringLiteral("French Polynesia"),
        QStringLiteral("French Southern Territories"),
        QStringLiteral("Gabon"),
        QStringLiteral("Gambia"),
        QStringLiteral("Georgia"),
        QStringLiteral("Germany"),
        QStringLiteral("Ghana"),
        QStringLiteral("Gibraltar"),
        QStringLiteral("Greece"),
        QStringLiteral("Greenland"),
        QStringLiteral("Grenada"),
        QStringLiteral("Guadeloupe"),
        QStringLiteral("Guam"),
        QStringLiteral("Guatemala"),
        QStringLiteral("Guernsey"),
        QStringLiteral("Guinea"),
        QStringLiteral("Guinea-Bissau"),
        QStringLiteral("Guyana"),
        QStringLiteral("Haiti"),
        QStringLiteral("Heard Island and McDonald Islands"),
        QStringLiteral("Holy See (Vatican City State)"),
        QStringLiteral("Honduras"),
        QStringLiteral("Hong Kong"),
        QStringLiteral("Hungary"),
        QStringLiteral("Iceland"),
        QStringLiteral("India"),
        QStringLiteral("Indonesia"),
        QStringLiteral("Iran"),
        QStringLiteral("Iraq"),
        QStringLiteral("Ireland"),
        QStringLiteral("Isle of Man"),
        QStringLiteral("Israel"),
        QStringLiteral("Italy"),
        QStringLiteral("Jamaica"),
        QStringLiteral("Japan"),
        QStringLiteral("Jersey"),
        QStringLiteral("Jordan"),
        QStringLiteral("Kazakhstan"),
        QStringLiteral("Kenya"),
        QStringLiteral("Kiribati"),
        QStringLiteral("Korea, Democratic People's Republic of"),
        QStringLiteral("Korea, Republic of"),
        QStringLiteral("Kosovo"),
        QStringLiteral("Kuwait"),
        QStringLiteral("Kyrgyzstan"),
        QStringLiteral("Lao People's Democratic Republic"),
        QStringLiteral("Latvia"),
        QStringLiteral("Lebanon"),
        QStringLiteral("Lesotho"),
        QStringLiteral("Liberia"),
        QStringLiteral("Libya"),
        QStringLiteral("Liechtenstein"),
        QStringLiteral("Lithuania"),
        QStringLiteral("Luxembourg"),
        QStringLiteral("Macao"),
        QStringLiteral("Macedonia"),
        QStringLiteral("Madagascar"),
        QStringLiteral("Madeira"),
        QStringLiteral("Malawi"),
        QStringLiteral("Malaysia"),
        QStringLiteral("Maldives"),
        QStringLiteral("Mali"),
        QStringLiteral("Malta"),
        QStringLiteral("Marshall Islands"),
        QStringLiteral("Martinique"),
        QStringLiteral("Mauritania"),
        QStringLiteral("Mauritius"),
        QStringLiteral("Mayotte"),
        QStringLiteral("Mexico"),
        QStringLiteral("Micronesia, Federated States of"),
        QStringLiteral("Moldova"),
        QStringLiteral("Monaco"),
        QStringLiteral("Mongolia"),
        QStringLiteral("Montenegro"),
        QStringLiteral("Montserrat"),
        QStringLiteral("Morocco"),
        QStringLiteral("Mozambique"),
        QStringLiteral("Myanmar"),
        QStringLiteral("Namibia"),
        QStringLiteral("Nauru"),
        QStringLiteral("Nepal"),
        QStringLiteral("Netherlands"),
        QStringLiteral("Netherlands Antilles"),
        QStringLiteral("New Caledonia"),
        QStringLiteral("New Zealand"),
        QStringLiteral("Nicaragua"),
        QStringLiteral("Niger"),
        QStringLiteral("Nigeria"),
        QStringLiteral("Niue"),
        QStringLiteral("Norfolk Island"),
        QStringLiteral("Northern Mariana Islands"),
        QStringLiteral("Norway"),
        QStringLiteral("Oman"),
        QStringLiteral("Pakistan"),
        QStringLiteral("Palau"),
        QStringLiteral("Palestinian Territory, Occupied"),
        QStringLiteral("Panama"),
        QStringLiteral("Papua New Guinea"),
        QStringLiteral("Paraguay"),
        QStringLiteral("Peru"),
        QStringLiteral("Philippines"),
        QStringLiteral("Pitcairn"),
        QStringLiteral("Poland"),
        QStringLiteral("Portugal"),
        QStringLiteral("Puerto Rico"),
        QStringLiteral("Qatar"),
        QStringLiteral("Reunion"),
        QStringLiteral("Romania"),
        QStringLiteral("Russian Federation"),
        QStringLiteral("Rwanda"),
        QStringLiteral("Saint Barthelemy"),
        QStringLiteral("Saint Helena, Ascension and Tristan da Cunha"),
        QStringLiteral("Saint Kitts and Nevis"),
        QStringLiteral("Saint Lucia"),
        QStringLiteral("Saint Martin (French part)"),
        QStringLiteral("Saint Pierre and Miquelon"),
        QStringLiteral("Saint Vincent and the Grenadines"),
        QStringLiteral("Samoa"),
        QStringLiteral("San Marino"),
        QStringLiteral("Sao Tome and Principe"),
        QStringLiteral("Saudi Arabia"),
        QStringLiteral("Senegal"),
        QStringLiteral("Serbia"),
        QStringLiteral("Seychelles"),
        QStringLiteral("Sierra Leone"),
        QStringLiteral("Singapore"),
        QStringLiteral("Sint Maarten (Dutch part)"),
        QStringLiteral("Slovakia"),
        QStringLiteral("Slovenia"),
        QStringLiteral("Solomon Islands"),
        QStringLiteral("Somalia"),
        QStringLiteral("South Africa"),
        QStringLiteral("South Georgia and the South Sandwich Islands"),
        QStringLiteral("South Sudan"),
        QStringLiteral("Spain"),
        QStringLiteral("Sri Lanka"),
        QStringLiteral("Sudan"),
        QStringLiteral("Suriname"),
        QStringLiteral("Svalbard and Jan Mayen"),
        QStringLiteral("Swaziland"),
        QStringLiteral("Sweden"),
        QStringLiteral("Switzerland"),
        QStringLiteral("Syrian Arab Republic"),
        QStringLiteral("Taiwan"),
        QStringLiteral("Tajikistan"),
        QStringLiteral("Tanzania, United Republic of"),
        QStringLiteral("Thailand"),
        QStringLiteral("Timor-Leste"),
        QStringLiteral("Togo"),
        QStringLiteral("Tokelau"),
        QStringLiteral("Tonga"),
        QStringLiteral("Trinidad and Tobago"),
        QStringLiteral("Tunisia"),
        QStringLiteral("Turkey"),
        QStringLiteral("Turkmenistan"),
        QStringLiteral("Turks and Caicos Islands"),
        QStringLiteral("Tuvalu"),
        QStringLiteral("Uganda"),
        QStringLiteral("Ukraine"),
        QStringLiteral("United Arab Emirates"),
        QStringLiteral("United Kingdom"),
        QStringLiteral("United States"),
        QStringLiteral("Uruguay"),
        QStringLiteral("Uzbekistan"),
        QStringLiteral("Vanuatu"),
        QStringLiteral("Venezuela"),
        QStringLiteral("Viet Nam"),
        QStringLiteral("Virgin Islands, British"),
        QStringLiteral("Virgin Islands, U.S."),
        QStringLiteral("Wallis and Futuna"),
        QStringLiteral("Western Sahara"),
        QStringLiteral("Yemen"),
        QStringLiteral("Zambia"),
        QStringLiteral("Zimbabwe"),
        kNotSpecified,
    };
    // Callers may keep this reference, since the static outlives every window.
    return list;
}

// Looks the country up by position, not by name. With the current list, index 186 is "Romania",
// the entry right after "Reunion" at 185.
QString homeCountry()
{
    // QStringList::at expects a valid index, so kHomeCountryIndex must stay below
    // countries().size(), currently 254.
    return countries().at(kHomeCountryIndex);
}

namespace {
// The 42 county names in alphabetical order, with "Bucuresti" as a single entry. The anonymous
// namespace keeps it private to this file, so other files see only the two public county lists
// built from it.
const QStringList &homeCounties()
{
    static const QStringList list = {
        QStringLiteral("Alba"),
        QStringLiteral("Arad"),
        QStringLiteral("Arges"),
        QStringLiteral("Bacau"),
        QStringLiteral("Bihor"),
        QStringLiteral("Bistrita-Nasaud"),
        QStringLiteral("Botosani"),
        QStringLiteral("Braila"),
        QStringLiteral("Brasov"),
        QStringLiteral("Bucuresti"),
        QStringLiteral("Buzau"),
        QStringLiteral("Calarasi"),
        QStringLiteral("Caras-Severin"),
        QStringLiteral("Cluj"),
        QStringLiteral("Constanta"),
        QStringLiteral("Covasna"),
        QStringLiteral("Dambovita"),
        QStringLiteral("Dolj"),
        QStringLiteral("Galati"),
        QStringLiteral("Giurgiu"),
        QStringLiteral("Gorj"),
        QStringLiteral("Harghita"),
        QStringLiteral("Hunedoara"),
        QStringLiteral("Ialomita"),
        QStringLiteral("Iasi"),
        QStringLiteral("Ilfov"),
        QStringLiteral("Maramures"),
        QStringLiteral("Mehedinti"),
        QStringLiteral("Mures"),
        QStringLiteral("Neamt"),
        QStringLiteral("Olt"),
        QStringLiteral("Prahova"),
        QStringLiteral("Salaj"),
        QStringLiteral("Satu Mare"),
        QStringLiteral("Sibiu"),
        QStringLiteral("Suceava"),
        QStringLiteral("Teleorman"),
        QStringLiteral("Timis"),
        QStringLiteral("Tulcea"),
        QStringLiteral("Valcea"),
        QStringLiteral("Vaslui"),
        QStringLiteral("Vrancea"),
    };
    return list;
}
} // namespace

const QStringList &counties()
{
    // The concatenation gives 44 entries: "Other Country" at index 0, the 42 counties at 1 to 42
    // and "not specified" at 43. homeCounties() builds its own static first, on this first call.
    static const QStringList list
        = QStringList { kOtherCountry } + homeCounties() + QStringList { kNotSpecified };
    return list;
}

const QStringList &signupCounties()
{
    // A lambda that is called immediately, so the loop below runs on the first call only and its
    // result becomes the static list.
    static const QStringList list = [] {
        QStringList out { kOtherCountry };
        for (const QString &county : homeCounties()) {
            // Only the exact, case-sensitive text "Bucuresti" is split. Renaming it in
            // homeCounties() would quietly stop the split, and the plain name would be copied
            // instead.
            if (county == u"Bucuresti") {
                // The sectors take the place of "Bucuresti", between "Brasov" and "Buzau", as
                // "Bucuresti - S1" to "Bucuresti - S6". The list then holds 1 + 9 + 6 + 32 + 1 =
                // 49 entries: the leading entry, the 9 counties before the sectors, the sectors,
                // the 32 counties after them and "not specified".
                for (int sector = 1; sector <= 6; ++sector)
                    out.append(QStringLiteral("Bucuresti - S%1").arg(sector));
            } else {
                // Every other county is copied unchanged and in its original order.
                out.append(county);
            }
        }
        // Appended after the loop, so "not specified" is the last entry, just as in counties().
        out.append(kNotSpecified);
        return out;
    }();
    return list;
}

// Four schooling texts followed by kNotSpecified, five items in all.
const QStringList &studies()
{
    static const QStringList list
        = { QStringLiteral("unfinished highschool"), QStringLiteral("graduated highschool"),
              QStringLiteral("unfinished college"), QStringLiteral("graduated college"), kNotSpecified };
    return list;
}

// Six EUR ranges in rising order, then kNotSpecified. The range texts, with their spaces and the
// "<" and ">" signs, are what the server keeps.
const QStringList &incomes()
{
    static const QStringList list = { QStringLiteral("< 100 EUR"), QStringLiteral("100 - 499 EUR"),
        QStringLiteral("500 - 999 EUR"), QStringLiteral("1000 - 1999 EUR"), QStringLiteral("2000 - 4999 EUR"),
        QStringLiteral("> 5000 EUR"), kNotSpecified };
    return list;
}

// Three items, the last being kNotSpecified. Unlike sexes(), this list is in English and has a
// neutral entry.
const QStringList &genders()
{
    static const QStringList list = { QStringLiteral("Male"), QStringLiteral("Female"), kNotSpecified };
    return list;
}

// Two items only. No kNotSpecified or kNA entry is added, so this list has no neutral entry to
// fall back on.
const QStringList &sexes()
{
    static const QStringList list = { QStringLiteral("Feminin"), QStringLiteral("Masculin") };
    return list;
}

// Five role texts with no neutral entry; "Other" is a role text of its own.
const QStringList &roles()
{
    static const QStringList list = { QStringLiteral("Student"), QStringLiteral("Teacher"),
        QStringLiteral("Inspector"), QStringLiteral("Family"), QStringLiteral("Other") };
    return list;
}

// Holds five items, the same count as roles(), with "Inspector" at index 2 in both. An index into
// one list is therefore also a valid index into the other.
const QStringList &rolesRomanian()
{
    static const QStringList list = { QStringLiteral("Elev"), QStringLiteral("Profesor"),
        QStringLiteral("Inspector"), QStringLiteral("Parinte"), QStringLiteral("Altii") };
    return list;
}

const QStringList &classNumbers()
{
    // Built once: kNA at index 0, then "1" to "13" at indexes 1 to 13, 14 items in all. A class
    // number n therefore sits at index n.
    static const QStringList list = [] {
        QStringList out { kNA };
        // The upper bound is inclusive, so "13" is in the list.
        for (int n = 1; n <= 13; ++n)
            out.append(QString::number(n));
        return out;
    }();
    return list;
}

const QStringList &classLetters()
{
    // kNA at index 0, then the letters A to Z less two, 25 items in all. Up to "V" at 22, a
    // letter's index equals its place in the alphabet. Because of the gaps, "X" sits at 23 and "Z"
    // at 24.
    static const QStringList list = [] {
        QStringList out { kNA };
        // Stepping a char from 'A' to 'Z' relies on those letters being contiguous, which holds in
        // ASCII.
        for (char c = 'A'; c <= 'Z'; ++c) {
            // The school registers know no W and no Y classes.
            if (c != 'W' && c != 'Y')
                out.append(QString(QLatin1Char(c)));
        }
        return out;
    }();
    return list;
}

// kNA first, then four organization names, five items in all.
const QStringList &organizations()
{
    static const QStringList list
        = { kNA, QStringLiteral("Casa Corpului Didactic"), QStringLiteral("Consiliul National al Elevilor"),
              QStringLiteral("Federatia Parintilor"), QStringLiteral("CLUB Antreprenoriat Scolar") };
    return list;
}

} // namespace AccountLists
