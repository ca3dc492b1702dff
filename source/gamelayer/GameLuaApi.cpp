// The scripts' API, registered in one place and in the order of the API list,
// so that the list and the code can be read side by side. Functions whose
// behaviour belongs to a component that is not built yet are absent until that
// component exists and registers them at its place below: a missing function
// fails loudly in the script instead of pretending to work.
#include "gamelayer/GameLua.h"

#include "gamelayer/DirectDrawing.h"
#include "gamelayer/Joints.h"
#include "gamelayer/LevelLoader.h"
#include "gamelayer/WorldObjects.h"

void GameLua::registerApi()
{
    // Plain pointers to the components are handed to the registrations below, so the components
    // must already exist when registerApi runs.
    WorldObjects* world = m_world.get();
    DirectDrawing* drawing = m_drawing.get();
    Joints* joints = m_joints.get();
    LevelLoader* levels = m_levels.get();

    // Entries without an object pointer bind a GameLua member; the others bind a member of the
    // component passed in.
    registerMethod("requestExit", &GameLua::requestExit);
    registerMethod("print", &GameLua::print);
    registerMethod("setBGColor", &GameLua::setBGColor);
    registerMethod("captureMouse", &GameLua::captureMouse);
    registerMethod("isMouseCaptured", &GameLua::isMouseCaptured);
    registerMethod("setFullScreenMode", &GameLua::setFullScreenMode);
    registerMethod("setResolution", &GameLua::setResolution);
    registerMethod("isInFullScreenMode", &GameLua::isInFullScreenMode);
    registerMethod("setIsMultitouchMouseWheelSimulationEnabled",
                   &GameLua::setIsMultitouchMouseWheelSimulationEnabled);
    registerMethod("doesMouseClickSetsTouchCount", &GameLua::doesMouseClickSetsTouchCount);
    registerMethod("enableSmoothZooming", &GameLua::enableSmoothZooming);

    // Version check: requestLatestVersionNumber, checkForUpdates,
    // getCurrentDateInSeconds, callVersionUpdater.

    registerMethod("createBox", world, &WorldObjects::createBox);
    registerMethod("createCircle", world, &WorldObjects::createCircle);
    registerMethod("createPolygon", world, &WorldObjects::createPolygon);
    // Raw registrations bind members that take the whole lua::LuaState and read their own
    // arguments, as createJoint and setRenderState do with tables and variable argument counts;
    // registerMethod entries bind members with fixed parameters such as drawRect's floats or
    // destroyJoint's string.
    registerRawMethod("createJoint", joints, &Joints::createJoint);
    registerRawMethod("createJoints", joints, &Joints::createJoints);
    // Drawing: createThemeSprite, removeThemeSprite, modifyThemeSprite,
    // rotateThemeSprites, setThemeSprite.
    registerMethod("destroyJoint", joints, &Joints::destroyJoint);
    // setJointParameters is raw because it reads a table whose keys are all optional.
    registerRawMethod("setJointParameters", joints, &Joints::setJointParameters);
    registerMethod("clearVertices", world, &WorldObjects::clearVertices);
    registerMethod("addVertex", world, &WorldObjects::addVertex);
    registerMethod("applyImpulse", world, &WorldObjects::applyImpulse);
    registerMethod("applyForce", world, &WorldObjects::applyForce);
    registerMethod("setPosition", world, &WorldObjects::setPosition);
    registerMethod("setRotation", world, &WorldObjects::setRotation);
    registerMethod("setVelocity", world, &WorldObjects::setVelocity);
    registerMethod("setAngularVelocity", world, &WorldObjects::setAngularVelocity);
    registerMethod("getAngularVelocity", world, &WorldObjects::getAngularVelocity);
    registerMethod("getVelocity", world, &WorldObjects::getVelocity);
    // Drawing: setPhysicsSimulationScale (the drawing scale of theme sprites).
    registerMethod("setPhysicsEnabled", world, &WorldObjects::setPhysicsEnabled);
    registerMethod("isPhysicsEnabled", world, &WorldObjects::isPhysicsEnabled);
    // Drawing: setTopLeft, setMaxWorldScale.
    registerMethod("removeObject", world, &WorldObjects::removeObject);
    // setEditing and the physics switches above go to WorldObjects, which also holds the b2World
    // that Joints works against.
    registerMethod("setEditing", world, &WorldObjects::setEditing);
    // Drawing: setWorldScale.
    registerMethod("drawRect", drawing, &DirectDrawing::drawRect);
    // Drawing: drawTexturedRect (needs sprites).
    registerMethod("removeJointsFromObject", joints, &Joints::removeJointsFromObject);
    // setRenderState is raw because it takes two to seven numbers and sets only complete groups of
    // them.
    registerRawMethod("setRenderState", drawing, &DirectDrawing::setRenderState);
    // Level loading and saving go to LevelLoader, which also owns the directory functions below.
    registerMethod("loadLevel", levels, &LevelLoader::loadLevel);
    registerMethod("saveLevel", levels, &LevelLoader::saveLevel);

    // saveLuaFile is a GameLua member although it sits between LevelLoader entries.
    registerMethod("saveLuaFile", &GameLua::saveLuaFile);

    registerMethod("createDirectory", levels, &LevelLoader::createDirectory);
    registerMethod("checkDirectory", levels, &LevelLoader::checkDirectory);
    // Drawing: drawGameNative, drawBackgroundNative, drawLayer.
    // Particles: drawParticlesNative, drawMenuParticlesNative,
    // updateMenuParticlesNative, setMenuParticlesScale, clearParticlesNative,
    // enableInGameParticlesNative.
    registerMethod("setSprite", world, &WorldObjects::setSprite);
    registerMethod("setMaterial", world, &WorldObjects::setMaterial);
    registerMethod("setTexture", world, &WorldObjects::setTexture);
    // Drawing: setTheme.
    registerMethod("setSleeping", world, &WorldObjects::setSleeping);
    // drawLine2D expects colour channels from 0 to 255, while drawRect above expects them from 0
    // to 1.
    registerMethod("drawLine2D", drawing, &DirectDrawing::drawLine2D);
    // Drawing: drawCompoSprite.

    registerMethod("throwException", &GameLua::throwException);

    // Drawing: drawForegroundNative.
    registerMethod("setObjectParameter", world, &WorldObjects::setObjectParameter);
    registerMethod("setCollisionEnabled", world, &WorldObjects::setCollisionEnabled);
    // Text clipping: clipText.
    // Drawing: startNewTrajectory, addToTrajectory, addPuffToTrajectory,
    // setLevelLimits.

    registerMethod("goToTaskSwitcherLua", &m_services, &ServiceStubs::noArguments);
    registerMethod("setGameOn", &GameLua::setGameOn);
    registerMethod("checkForLuaFile", &GameLua::checkForLuaFile);
    // One noArguments handler serves each name in the list; the loop registers it once per name.
    for (const char* name : {"initGameCenter", "getLeaderboardScoresForPlayers", "showLeaderboards",
                             "showAchievements"})
        registerMethod(name, &m_services, &ServiceStubs::noArguments);
    // Service functions that take arguments get their own ServiceStubs member instead of the
    // shared noArguments.
    registerMethod("getLeaderboardScoresForRange", &m_services, &ServiceStubs::getLeaderboardScoresForRange);
    registerMethod("postHighscore", &m_services, &ServiceStubs::postHighscore);
    // unlockAchievement is a GameLua member, not a service stub, though it sits among the service
    // functions.
    registerMethod("unlockAchievement", &GameLua::unlockAchievement);
    for (const char* name : {"showAdvertisement", "hideAdvertisement", "showVideoAdvertisement", "requestVideoAd",
                             "requestAndShowVideo", "requestAd"})
        registerMethod(name, &m_services, &ServiceStubs::noArguments);
    // The three event-logging functions differ in their arguments and so get one stub member each.
    registerMethod("logFlurryEvent", &m_services, &ServiceStubs::logFlurryEvent);
    registerMethod("logFlurryEventWithParam", &m_services, &ServiceStubs::logFlurryEventWithParam);
    registerMethod("logFlurryEventWithParams", &m_services, &ServiceStubs::logFlurryEventWithParams);
    for (const char* name : {"enableiAds", "disableiAds", "requestInterstitial", "showInterstitial"})
        registerMethod(name, &m_services, &ServiceStubs::noArguments);
    // The news panel and video functions are GameLua members.
    registerMethod("createVantornNews", &GameLua::createVantornNews);
    registerMethod("destroyVantornNews", &GameLua::destroyVantornNews);
    registerMethod("loadVantornNewsContent", &GameLua::loadVantornNewsContent);
    registerMethod("reloadVantornNewsContent", &GameLua::reloadVantornNewsContent);
    registerMethod("showVantornNews", &GameLua::showVantornNews);
    registerMethod("hideVantornNews", &GameLua::hideVantornNews);
    registerMethod("playVideo", &GameLua::playVideo);

    // World queries follow; the intersection, ray-cast and point conversion functions are raw, so
    // they work on the Lua stack themselves.
    registerMethod("getAngle", world, &WorldObjects::getAngle);
    registerRawMethod("getIntersectingObjects", world, &WorldObjects::getIntersectingObjects);
    registerRawMethod("getRayCastedObjects", world, &WorldObjects::getRayCastedObjects);
    // checkJointLimits reverses a revolute or prismatic motor that has reached its limit.
    registerMethod("checkJointLimits", joints, &Joints::checkJointLimits);
    registerRawMethod("getWorldPoint", world, &WorldObjects::getWorldPoint);
    registerRawMethod("getLocalPoint", world, &WorldObjects::getLocalPoint);

    registerMethod("printGlobals", &GameLua::printGlobals);

    registerRawMethod("setGameParameters", world, &WorldObjects::setGameParameters);

    // The last registration binds a raw GameLua member, the only raw entry without a component
    // pointer.
    registerRawMethod("loadLuaFileToObject", &GameLua::loadLuaFileToObject);
}
