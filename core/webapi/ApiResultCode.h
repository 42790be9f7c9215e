#pragma once

// The web API's result codes: the "ResultCode" of a reply, or the client's own code when
// no usable reply came. Outcomes travel as plain ints in signals and slots; compare them
// with these names, never with bare numbers.
namespace ApiResultCode {

enum Code : int {
    // "ResultCode" missing or not a whole number (also a body that is not JSON).
    Unreadable = 0,
    // The client's own failure: the last retry failed, a required or saved reply key was
    // missing, or the token derivation after "Activation" failed.
    ClientFailure = 100,
    Success = 200,
    IpBlocked = 310,
    // A wrong activation code during sign-in; a deactivated user afterwards (logout).
    UserDeactivated = 311,
    // Start the same request again.
    Restart = 314,
    // The client's version is too old (forced update).
    ClientTooOld = 315,
    InvalidMobileNumber = 330,
    TooManySmsRequests = 333,
    TooManyVoiceCallRequests = 334,
    // The poll errors run from 350 to 356.
    PollNotFound = 350,
    PollDisabled = 351,
    InvalidPollData = 352,
    AlreadyVoted = 353,
    NotAllowedToVote = 354,
    InvalidVoteData = 355,
    PollResultDisabled = 356,
    PollErrorFirst = PollNotFound,
    PollErrorLast = PollResultDisabled,
    InvalidChannelLink = 365,
    ChannelLinkAlreadyExists = 366,
    // A profile edit refused for its public id: taken by another user, or not available.
    KelvaniIdAlreadyExists = 373,
    KelvaniIdUnavailable = 374,
    // The server orders a reset: the waiting requests are dropped.
    ServerReset = 950,
};

} // namespace ApiResultCode
