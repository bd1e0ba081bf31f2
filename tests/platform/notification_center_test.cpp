/*
 * Checks how names are interned, which observers a post reaches and in what order, what they
 * receive, and what a handler may do while a post is running. The fixture tests subscribe on one
 * centre, mostly through observe(), post, and then compare what the handlers recorded. A
 * subscription ends when its handle is destroyed, so each test keeps its handles in the fixture's
 * vector or in locals until the last post. The tests outside the fixture need only names, or build
 * their own centre to destroy it early or reach it through the interface.
 */
#include "ombrix/platform/notification_center.hpp"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ombrix/platform/notification_centering.hpp"

namespace {

using ombrix::Cancellable;
using ombrix::Notification;
using ombrix::NotificationCenter;
using ombrix::NotificationName;

const NotificationName didLoad{"HostApp.Feed.DidLoad"};
const NotificationName didFail{"HostApp.Feed.DidFail"};

// Observed and posted by identity: the checks compare references to a Sender and never read its
// id.
struct Sender {
  int id = 0;
};

// Records what each observer received, in delivery order.
class Recorder {
 public:
  // The handler captures the recorder by pointer, so the recorder must stay in place and outlive
  // the subscription. It stores a copy of the notification, because the reference it is given need
  // not be valid once the post has returned.
  [[nodiscard]] auto handler(std::string observer) {
    return [this, observer = std::move(observer)](const Notification& notification) {
      deliveries.push_back({observer, notification});
    };
  }
  [[nodiscard]] std::vector<std::string> observers() const {
    std::vector<std::string> names;
    for (const auto& delivery : deliveries) names.push_back(delivery.observer);
    return names;
  }

  struct Delivery {
    std::string observer;
    Notification notification;
  };
  std::vector<Delivery> deliveries;
};

// Member order matters: members are destroyed in reverse, so the subscriptions are cancelled while
// the recorder their handlers write to and the centre still exist.
class NotificationCenterTest : public ::testing::Test {
 protected:
  NotificationCenter center;
  Recorder recorder;
  std::vector<Cancellable> subscriptions;

  // Leaving out the object gives an empty identity, which observes posts from any sender. The
  // handle goes into the fixture's vector because discarding it would end the subscription at
  // once.
  void observe(std::string observer, NotificationName name, ombrix::ObjectIdentity object = {}) {
    subscriptions.push_back(
        center.publisher(name, std::move(object)).sink(recorder.handler(std::move(observer))));
  }
};

TEST(NotificationName, EqualTextsGiveEqualNamesAndHashes) {
  const NotificationName a{"HostApp.Feed.DidLoad"};
  // Joined at run time, so this text has storage of its own and equality cannot come from both
  // names pointing at one literal.
  const NotificationName b{std::string("HostApp.Feed.") + "DidLoad"};
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<NotificationName>{}(a), std::hash<NotificationName>{}(b));
  EXPECT_EQ(a.text(), "HostApp.Feed.DidLoad");
  EXPECT_NE(a, didFail);
  EXPECT_EQ(NotificationName{}, NotificationName{""});
}

TEST(NotificationName, ThreadsInterningOneTextGetOneEntry) {
  // Sized before the threads start: each thread writes only its own element through a reference
  // that stays valid, so interning is the only thing they contend for.
  std::vector<NotificationName> names(8);
  std::vector<std::thread> threads;
  for (auto& name : names) {
    threads.emplace_back([&name] { name = NotificationName{"HostApp.Interned.Concurrently"}; });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& name : names) EXPECT_EQ(name, names.front());
}

// Centres find a name's observers by its index: it must tell distinct texts apart.
TEST(NotificationName, EachDistinctTextHasAnIndexOfItsOwn) {
  const NotificationName a{"HostApp.Indexed.A"};
  const NotificationName b{"HostApp.Indexed.B"};
  EXPECT_NE(a.index(), b.index());
  // The index follows from the text: interning the same text again must find the existing entry
  // and not hand out a new number.
  EXPECT_EQ(NotificationName{std::string("HostApp.Indexed.") + "A"}.index(), a.index());
}

TEST_F(NotificationCenterTest, NamesMadeAfterEverySubscriptionReachNobody) {
  observe("watcher", didLoad);

  // This name is interned only after the observer subscribed, so the centre meets an index it has
  // no observers for. The post must be a quiet no-op, and the next one shows that delivery still
  // works.
  center.post(NotificationName{"HostApp.Feed.MadeAfterTheSubscriptions"});
  center.post(didLoad);

  EXPECT_EQ(recorder.observers(), std::vector<std::string>{"watcher"});
}

TEST_F(NotificationCenterTest, APostedNotificationReachesObserversAsTheObjectItself) {
  // Holds addresses, which is what reveals a copy; they are compared while the posted notification
  // is still alive.
  std::vector<const Notification*> received;
  subscriptions.push_back(center.publisher(didLoad).sink(
      [&](const Notification& notification) { received.push_back(&notification); }));
  const Notification posted{didLoad, 7, {{"key", 1}}};

  center.post(posted);

  EXPECT_EQ(received, std::vector<const Notification*>{&posted}) << "no copy on the way";
}

TEST_F(NotificationCenterTest, DeliversSynchronouslyToObserversOfTheNameInSubscriptionOrder) {
  observe("first", didLoad);
  // Subscribed between two observers of the other name, to show that it neither receives the post
  // nor disturbs their order.
  observe("other name", didFail);
  observe("second", didLoad);
  observe("third", didLoad);

  center.post(didLoad);

  EXPECT_EQ(recorder.observers(), (std::vector<std::string>{"first", "second", "third"}));
  for (const auto& delivery : recorder.deliveries) {
    EXPECT_EQ(delivery.notification.name, didLoad);
    EXPECT_TRUE(delivery.notification.userInfo.empty());
  }
}

TEST_F(NotificationCenterTest, PostWithoutObjectHasNoSenderAndReachesOnlyObserversOfAnySender) {
  const auto sender = std::make_shared<Sender>();
  observe("any sender", didLoad);
  observe("this sender", didLoad, sender);

  // With no sender there is nothing to match, so the observer bound to one sender is skipped
  // although the name is right.
  center.post(didLoad);

  ASSERT_EQ(recorder.observers(), std::vector<std::string>{"any sender"});
  EXPECT_FALSE(recorder.deliveries[0].notification.object.hasValue());
}

// A post without sender or user info may hand its observers a notification that all such
// posts of its name share: each must still carry its own name and nothing else, also when one
// is posted from a handler of another, and also through the interface.
TEST_F(NotificationCenterTest, PostsWithoutSenderOrUserInfoCarryTheirOwnNameAlone) {
  std::vector<std::string> seen;
  const auto record = [&](const Notification& notification) {
    seen.emplace_back(notification.name.text());
    EXPECT_FALSE(notification.object.hasValue());
    EXPECT_TRUE(notification.userInfo.empty());
  };
  subscriptions.push_back(center.publisher(didLoad).sink([&](const Notification& notification) {
    record(notification);
    // Posted in the middle of the outer delivery: if both posts reused one notification object,
    // the second record() would see the wrong name. Posting didLoad therefore records DidLoad,
    // DidFail, DidLoad, and the later post through the interface adds the final DidFail.
    center.post(didFail);
    record(notification);  // the nested post left this one as it was
  }));
  subscriptions.push_back(center.publisher(didFail).sink(record));

  center.post(didLoad);
  ombrix::NotificationCentering& centering = center;
  centering.post(didFail);

  EXPECT_EQ(seen, (std::vector<std::string>{"HostApp.Feed.DidLoad", "HostApp.Feed.DidFail",
                                            "HostApp.Feed.DidLoad", "HostApp.Feed.DidFail"}));
}

TEST_F(NotificationCenterTest, ObserverOfAnObjectReceivesOnlyThatObjectsPosts) {
  const auto watched = std::make_shared<Sender>(Sender{1});
  const auto other = std::make_shared<Sender>(Sender{2});
  observe("watcher", didLoad, watched);

  // Of these three posts the first has the wrong object and the last the wrong name; only the
  // middle one matches on both.
  center.post(didLoad, other);
  center.post(didLoad, watched);
  center.post(didFail, watched);

  ASSERT_EQ(recorder.observers(), std::vector<std::string>{"watcher"});
  const auto& object = recorder.deliveries[0].notification.object;
  EXPECT_TRUE(object.isReference());
  EXPECT_EQ(object.identity(), ombrix::ObjectIdentity(watched));
  EXPECT_EQ(object.reference<Sender>(), watched);
  EXPECT_EQ(object.reference<const Sender>(), nullptr) << "read back as the type posted";
  EXPECT_EQ(object.as<Sender>(), nullptr) << "a reference is not a boxed value";
}

// Identity is the complete object: a reference through another base of the same object matches.
struct Named {
  // A virtual destructor makes the base polymorphic, which is what lets dynamic_cast to void* find
  // the complete object from a pointer to the base.
  virtual ~Named() = default;
  int name = 0;
};
struct Counted {
  virtual ~Counted() = default;
  int count = 0;
};
// Two bases that both hold data cannot share an address, so a pointer to Counted differs from one
// to the Widget itself.
struct Widget : Named, Counted {};

TEST_F(NotificationCenterTest, ReferencesThroughDifferentBasesNameTheSameObject) {
  const auto widget = std::make_shared<Widget>();
  const std::shared_ptr<Counted> asCounted = widget;
  // Precondition of the test: if the addresses were equal, a plain pointer comparison would pass
  // too and the test would prove nothing.
  ASSERT_NE(static_cast<const void*>(asCounted.get()), static_cast<const void*>(widget.get()));
  observe("watcher", didLoad, std::shared_ptr<Named>(widget));

  center.post(didLoad, asCounted);

  EXPECT_EQ(recorder.observers(), std::vector<std::string>{"watcher"});
}

TEST_F(NotificationCenterTest, DoesNotKeepTheObservedObjectAlive) {
  auto sender = std::make_shared<Sender>();
  const std::weak_ptr<Sender> watched = sender;
  observe("watcher", didLoad, sender);
  sender.reset();
  // The sender dies although its subscription is still active, so the subscription holds no strong
  // reference to it.
  EXPECT_TRUE(watched.expired());
  // An observer whose object is gone must not turn into an observer of any sender, which this post
  // without a sender would reach.
  center.post(didLoad);
  EXPECT_TRUE(recorder.deliveries.empty());
}

// A later object can take the address of a destroyed one; only ownership tells them apart. An
// aliasing reference gives the same situation without depending on the allocator.
TEST_F(NotificationCenterTest, AReferenceWithTheSameAddressButOtherOwnershipIsAnotherObject) {
  const auto watched = std::make_shared<Sender>();
  observe("watcher", didLoad, watched);
  // The aliasing constructor gives a pointer to the watched object's address that shares ownership
  // with an unrelated int, so address and owner disagree.
  const std::shared_ptr<Sender> impostor(std::make_shared<int>(), watched.get());

  center.post(didLoad, impostor);

  EXPECT_TRUE(recorder.deliveries.empty());
}

struct Order {
  std::string id;
  int quantity = 0;
};

TEST_F(NotificationCenterTest, AValueThatIsNotAReferenceIsBoxedAndReadsBack) {
  observe("any sender", didLoad);

  // The order of the posts matters: object(i) below reads the i-th of them, counting from zero.
  center.post(didLoad, 42);
  center.post(didLoad, std::string("text"));
  center.post(didLoad, "literal");
  center.post(didLoad, Order{"A-1", 3});
  center.post(didLoad, std::any(2.5));
  // An optional is unwrapped: object(5) reads back as an int. An empty optional or an empty
  // std::any counts as no object at all, as objects 6 and 7 show.
  center.post(didLoad, std::optional<int>(7));
  center.post(didLoad, std::optional<int>());
  center.post(didLoad, std::any());

  ASSERT_EQ(recorder.deliveries.size(), 8U);
  const auto object = [&](std::size_t i) -> const ombrix::NotificationObject& {
    return recorder.deliveries[i].notification.object;
  };
  EXPECT_EQ(*object(0).as<int>(), 42);
  EXPECT_EQ(*object(1).as<std::string>(), "text");
  EXPECT_EQ(*object(2).as<std::string>(), "literal") << "text is boxed as an owned string";
  EXPECT_EQ(object(3).as<Order>()->id, "A-1");
  EXPECT_EQ(*object(4).as<double>(), 2.5) << "a std::any is boxed as it is";
  EXPECT_EQ(*object(5).as<int>(), 7);
  EXPECT_FALSE(object(6).hasValue());
  EXPECT_FALSE(object(7).hasValue());
  // The first six posts carried a value. A boxed value has an empty identity, so there is nothing
  // an observer of a particular object could match.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(object(i).hasValue());
    EXPECT_FALSE(object(i).isReference());
    EXPECT_TRUE(object(i).identity().empty());
  }
  // Reading back needs the exact type: the boxed int is not converted to long.
  EXPECT_EQ(object(0).as<long>(), nullptr);
}

TEST_F(NotificationCenterTest, ABoxedValueNeverMatchesAnObserverOfAnObject) {
  const auto sender = std::make_shared<Sender>();
  observe("watcher", didLoad, sender);

  // Posts a copy of the Sender, not the shared pointer, so the watched object's identity is not
  // part of the post.
  center.post(didLoad, *sender);
  center.post(didLoad, std::any(sender));  // a std::any is a boxed value, whatever it holds

  EXPECT_TRUE(recorder.deliveries.empty());
}

TEST_F(NotificationCenterTest, UserInfoReachesEveryMatchingObserverAsGiven) {
  const auto sender = std::make_shared<Sender>();
  observe("any sender", didLoad);
  observe("this sender", didLoad, sender);
  observe("other name", didFail);

  // The sender matches the second observer and the first accepts any, so both receive the post in
  // subscription order; the observer of didFail gets nothing.
  center.post(didLoad, sender,
              {{"count", 3}, {"title", std::string("Feed")}, {"empty", std::any()}});

  ASSERT_EQ(recorder.observers(), (std::vector<std::string>{"any sender", "this sender"}));
  for (const auto& delivery : recorder.deliveries) {
    const ombrix::NotificationUserInfo& userInfo = delivery.notification.userInfo;
    ASSERT_EQ(userInfo.size(), 3U) << delivery.observer;
    EXPECT_EQ(std::any_cast<int>(userInfo.at("count")), 3);
    EXPECT_EQ(std::any_cast<std::string>(userInfo.at("title")), "Feed");
    EXPECT_FALSE(userInfo.at("empty").has_value()) << "an empty value is kept, not dropped";
    EXPECT_EQ(delivery.notification.object.reference<Sender>(), sender);
  }
}

TEST_F(NotificationCenterTest, EachPublisherCallIsADistinctStream) {
  const auto a = center.publisher(didLoad);
  const auto b = center.publisher(didLoad);
  // Copying a publisher keeps its identity, while a second publisher() call with the same name
  // makes a new one. The difference shows only in comparison: all of them deliver from the same
  // centre, and one publisher can be subscribed more than once.
  const auto copy = a;
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == copy);

  subscriptions.push_back(a.sink(recorder.handler("a")));
  subscriptions.push_back(b.sink(recorder.handler("b")));
  subscriptions.push_back(a.sink(recorder.handler("a again")));
  center.post(didLoad);
  EXPECT_EQ(recorder.observers(), (std::vector<std::string>{"a", "b", "a again"}));
}

// Covers the three fates of a handle: kept until after the post, cancelled explicitly, and
// destroyed at the end of its scope. Only the first may still receive.
TEST_F(NotificationCenterTest, NoDeliveryAfterCancelOrDestructionOfTheHandle) {
  auto kept = center.publisher(didLoad).sink(recorder.handler("kept"));
  auto cancelled = center.publisher(didLoad).sink(recorder.handler("cancelled"));
  { const auto dropped = center.publisher(didLoad).sink(recorder.handler("dropped")); }
  cancelled.cancel();

  center.post(didLoad);

  EXPECT_EQ(recorder.observers(), std::vector<std::string>{"kept"});
}

TEST_F(NotificationCenterTest, HandlersMayCancelThemselvesAndLaterObservers) {
  // Both handles are declared before the subscriptions because the handler captures them by
  // reference and cancels them while it runs.
  Cancellable self;
  Cancellable later;
  std::vector<std::string> calls;
  self = center.publisher(didLoad).sink([&](const Notification&) {
    calls.emplace_back("self");
    // Cancelling from inside the running handler must return and not wait for that handler to
    // finish, which would deadlock.
    self.cancel();
    later.cancel();
  });
  later = center.publisher(didLoad).sink([&](const Notification&) { calls.emplace_back("later"); });

  // The first post runs "self", which cancels both handles, so "later" is skipped even though it
  // was subscribed when the post began. The second post finds no observer.
  center.post(didLoad);
  center.post(didLoad);

  EXPECT_EQ(calls, std::vector<std::string>{"self"});
}

TEST_F(NotificationCenterTest, HandlersMayPostAndSubscribe) {
  std::vector<std::string> calls;
  // This handler adds to the fixture's vector during delivery. The vector may reallocate and move
  // the handle of the running subscription, which must not cancel it.
  subscriptions.push_back(center.publisher(didLoad).sink([&](const Notification&) {
    calls.emplace_back("load");
    center.post(didFail);
    subscriptions.push_back(
        center.publisher(didLoad).sink([&](const Notification&) { calls.emplace_back("added"); }));
  }));
  subscriptions.push_back(
      center.publisher(didFail).sink([&](const Notification&) { calls.emplace_back("fail"); }));

  center.post(didLoad);
  EXPECT_EQ(calls, (std::vector<std::string>{"load", "fail"}))
      << "the nested post is delivered at once; an observer added during a post waits for the next";
  calls.clear();
  center.post(didFail);
  EXPECT_EQ(calls, std::vector<std::string>{"fail"});
}

TEST_F(NotificationCenterTest, AThrowingHandlerDoesNotCostTheOthersTheirNotification) {
  subscriptions.push_back(center.publisher(didLoad).sink(
      [](const Notification&) { throw std::runtime_error("first"); }));
  observe("after", didLoad);
  subscriptions.push_back(center.publisher(didLoad).sink(
      [](const Notification&) { throw std::logic_error("second"); }));

  EXPECT_THROW(
      {
        try {
          // The first handler throws, "after" still receives the notification, and the third
          // throws as well. Only the first exception comes out of post(), once the observers have
          // been served.
          center.post(didLoad);
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "first");
          // Rethrown so that EXPECT_THROW sees it too. A logic_error would pass this catch by and
          // fail the outer check.
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(recorder.observers(), std::vector<std::string>{"after"});
}

TEST(NotificationCenter, PublishersAndSubscriptionsMayOutliveTheCentre) {
  auto center = std::make_unique<NotificationCenter>();
  const auto publisher = center->publisher(didLoad);
  auto subscription = publisher.sink([](const Notification&) {});
  center.reset();
  // Subscribing through a publisher whose centre is gone must still give a handle that can be
  // cancelled. There is nothing to compare here: the test passes if none of these calls fails.
  auto late = publisher.sink([](const Notification&) {});
  subscription.cancel();
  late.cancel();
}

TEST(NotificationCenter, AHandlerMayDestroyTheCentreDuringAPost) {
  auto center = std::make_shared<NotificationCenter>();
  int calls = 0;
  auto first = center->publisher(didLoad).sink([&](const Notification&) {
    ++calls;
    // Drops the only owner, so the centre is destroyed while its own post() is on the stack. The
    // second observer must still be called, giving two calls.
    center.reset();
  });
  auto second = center->publisher(didLoad).sink([&](const Notification&) { ++calls; });
  center->post(didLoad);
  EXPECT_EQ(calls, 2);
}

TEST(NotificationCenter, WorksThroughTheInterface) {
  const std::shared_ptr<ombrix::NotificationCentering> center =
      std::make_shared<NotificationCenter>();
  const auto sender = std::make_shared<Sender>();
  std::vector<Notification> received;
  auto subscription =
      center->publisher(didLoad, sender).sink([&](const Notification& notification) {
        received.push_back(notification);
      });

  center->post(didLoad, sender);
  // Carries no sender, so the observer bound to one is skipped; received[1] below is therefore the
  // third post.
  center->post(didLoad);
  center->post(didLoad, sender, {{"attempt", 2}});

  ASSERT_EQ(received.size(), 2U);
  EXPECT_EQ(received[0].object.reference<Sender>(), sender);
  EXPECT_TRUE(received[0].userInfo.empty());
  EXPECT_EQ(std::any_cast<int>(received[1].userInfo.at("attempt")), 2);
}

TEST(NotificationCenter, TheStreamNeverCompletes) {
  NotificationCenter center;
  bool completed = false;
  {
    // The inner scope destroys the handle before the check, so ending the subscription must not
    // run the completion handler either.
    auto subscription =
        center.publisher(didLoad).sink([](const Notification&) {}, [&] { completed = true; });
    center.post(didLoad);
  }
  EXPECT_FALSE(completed);
}

}  // namespace
